"""The window's icon as the desktop sees it: _NET_WM_ICON holds the program's 32-pixel icon,
pixel for pixel, as the icon group in icons/icon.ico has it."""

import re
import struct
import subprocess
import unittest
import zlib
from pathlib import Path

from rig import DesktopTestCase
from rig.processes import wait_until

ICON_FILE = Path(__file__).resolve().parents[2] / "icons" / "icon.ico"


def icon_group_png(side):
    """The PNG bytes of the icon file's entry of this size."""
    data = ICON_FILE.read_bytes()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    for index in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if (width or 256, height or 256) == (side, side):
            return data[offset:offset + size]
    raise AssertionError(f"{ICON_FILE} has no {side}-pixel image")


def decode_rgba_png(png):
    """Rows of straight RGBA bytes of an 8-bit RGBA, non-interlaced PNG (the icon's own form)."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, header = 8, b"", None
    while at < len(png):
        length, kind = struct.unpack_from(">I4s", png, at)
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), header
    raw, stride, rows = zlib.decompress(idat), width * 4, []
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


class WindowIconTest(DesktopTestCase):
    def net_wm_icon(self, window):
        done = subprocess.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                               "_NET_WM_ICON"], env=self.session.env(), capture_output=True, text=True,
                              timeout=30)
        _, _, values = done.stdout.partition("=")
        return [int(value) for value in re.findall(r"\d+", values)]

    def test_window_shows_the_32_pixel_icon_exactly(self):
        window = self.launch().window()
        icon = wait_until(lambda: self.net_wm_icon(window), 10)
        self.assertTrue(icon, "the window has no _NET_WM_ICON")
        width, height, rgba = decode_rgba_png(icon_group_png(32))
        # One image: width, height, then one ARGB value per pixel, top row first.
        self.assertEqual(icon[:2], [width, height])
        expected = [a << 24 | r << 16 | g << 8 | b
                    for r, g, b, a in struct.iter_unpack("4B", rgba)]
        self.assertEqual(len(icon), 2 + width * height, "more than one image, or a cut one")
        self.assertEqual(icon[2:], expected)


if __name__ == "__main__":
    unittest.main()
