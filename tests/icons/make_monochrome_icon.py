#!/usr/bin/env python3
"""Writes a 32x32 icon file whose one image is a 1-bit (monochrome) bitmap: a black square in a
transparent field. Windows loads such an icon without a colour bitmap."""
import struct
import sys

side = 32
# The image: black inside a 16-pixel square, white (0 bits, palette 0 is black) elsewhere.
xor_rows, and_rows = [], []
for y in range(side):
    inside = 8 <= y < 24
    bits = 0x00FFFF00 if inside else 0
    # XOR 0 and AND 0 draw black; XOR 0 and AND 1 leave the background (transparent).
    xor_rows.append(struct.pack(">I", 0))
    and_rows.append(struct.pack(">I", 0xFFFFFFFF & ~bits))
header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 1, 0, 0, 0, 0, 2, 0)
palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 2, 0, 1, 1,
                                                       len(image), 22)
with open(sys.argv[1], "wb") as f:
    f.write(directory + image)
