"""The window a user meets: what it loads first, its title, size, place and minimum size, what
it keeps across a relaunch, how it closes, and where downloads go."""

import unittest

from rig import DesktopTestCase, fake_app
from rig.processes import wait_until


class MainWindowTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def test_first_request_is_the_dashboard(self):
        self.open_dashboard()
        first = self.fake.app.pages()[0]
        self.assertEqual((first.method, first.path), ("GET", "/dashboard"))

    def test_title_size_and_place(self):
        _, window = self.open_dashboard()
        self.assertEqual(self.display.windows_named("^Veltrane$"), [window])
        size = lambda: (lambda g: (g["width"], g["height"]))(self.display.geometry(window))
        wait_until(lambda: size() == (1280, 820), 5)
        self.assertEqual(size(), (1280, 820), "client size")

        # Centred on the work area with the frame included.
        left, right, top, bottom = self.display.frame_extents(window)
        area_x, area_y, area_width, area_height = self.display.workarea()
        geometry = self.display.geometry(window)
        outer_x, outer_y = geometry["x"] - left, geometry["y"] - top
        outer_width, outer_height = geometry["width"] + left + right, geometry["height"] + top + bottom
        self.assertAlmostEqual(outer_x, area_x + (area_width - outer_width) / 2, delta=1)
        self.assertAlmostEqual(outer_y, area_y + (area_height - outer_height) / 2, delta=1)

    def test_resize_is_held_at_the_minimum(self):
        _, window = self.open_dashboard()
        self.assertRegex(self.display.normal_hints(window), r"minimum size: 900 by 600")
        size = lambda: (lambda g: (g["width"], g["height"]))(self.display.geometry(window))
        for asked, held in (((1000, 700), (1000, 700)), ((500, 400), (900, 600)), ((1400, 450), (1400, 600))):
            with self.subTest(asked=asked):
                self.display.resize(window, *asked)
                wait_until(lambda: size() == held, 5)
                self.assertEqual(size(), held)

    def test_cookie_and_storage_survive_close_and_relaunch(self):
        program, window = self.open_dashboard()
        self.click_tile(window, "remember")
        self.assertIsNotNone(self.fake.app.wait_for_event("remembered"), "the remember page did not load")
        self.assert_closes_with_zero(program, window)

        program, window = self.open_dashboard()
        load = self.fake.app.events_named("load", "/dashboard")[-1]
        self.assertIn(fake_app.REMEMBERED_COOKIE, load["cookie"])
        self.assertEqual(load["note"], fake_app.REMEMBERED_NOTE)
        request = [r for r in self.fake.app.pages() if r.path == "/dashboard"][-1]
        self.assertIn(fake_app.REMEMBERED_COOKIE, request.headers.get("Cookie", ""))
        self.assert_closes_with_zero(program, window)

    def test_closing_ends_with_zero_even_when_the_page_asks_to_stay(self):
        # Twice in one session: the launch after a close is a first copy again.
        for page in ("/dashboard", "/leave"):
            with self.subTest(page=page):
                program, window = self.open_dashboard()
                if page == "/leave":
                    self.click_tile(window, "leave")
                    self.assertIsNotNone(self.fake.app.wait_for_event("load", "/leave"))
                    # Typing gives the page the user activation that a leave prompt needs.
                    self.display.click(window, 100, 180)
                    self.display.type_text("unsaved words")
                self.assert_closes_with_zero(program, window)
                self.assertEqual(self.display.client_windows(), [], "a window stayed open")

    def test_download_lands_in_downloads_without_overwriting(self):
        _, window = self.open_dashboard()
        downloads = self.session.downloads
        invoices = lambda: sorted(p for p in downloads.iterdir() if p.is_file()
                                  and p.read_bytes() == fake_app.INVOICE_BYTES)

        self.click_tile(window, "download")
        wait_until(lambda: invoices(), 15)
        self.assertEqual([p.name for p in invoices()], [fake_app.INVOICE_NAME])

        # A second download of the same file keeps the first.
        first = downloads / fake_app.INVOICE_NAME
        first.write_bytes(b"edited by the user\n")
        self.click_tile(window, "download")
        wait_until(lambda: invoices(), 15)
        self.assertEqual(len(invoices()), 1, "the second download did not land")
        self.assertNotEqual(invoices()[0].name, fake_app.INVOICE_NAME)
        self.assertEqual(first.read_bytes(), b"edited by the user\n")
        unfinished = lambda: [p.name for p in downloads.iterdir() if p.name not in {i.name for i in invoices()}
                              and p.name != fake_app.INVOICE_NAME]
        wait_until(lambda: not unfinished(), 5)
        self.assertEqual(unfinished(), [], "other files are left in Downloads")


if __name__ == "__main__":
    unittest.main()
