"""Requests for a new window: a middle click and window.open after a real click load an own
address in the window, hand an outside one to the handler and drop a blocked one; an outside
page in an iframe loads inside it, and so does the page its link leads to. No second top-level
window ever exists."""

import time
import unittest

from rig import DesktopTestCase, fake_app

OUTSIDE = fake_app.OUTSIDE_ORIGIN

# (tile, mouse button, what follows): a path that loads in the window, an address for the
# handler, or None for nothing at all.
REQUESTS = [
    ("own", 2, ("loads", "/page/own")),
    ("open_own", 1, ("loads", "/page/opened")),
    ("outside", 2, ("handed", f"{OUTSIDE}/landing?from=dashboard#top")),
    ("open_outside", 1, ("handed", f"{OUTSIDE}/popup?via=open")),
    ("ftp", 2, None),
    ("open_blocked", 1, None),
]


class NewWindowTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def test_new_window_requests(self):
        _, window = self.open_dashboard()
        for tile, button, outcome in REQUESTS:
            with self.subTest(tile=tile, button=button):
                handed = len(self.handler.addresses())
                pages = len(self.fake.app.pages())
                self.click_tile(window, tile, button)
                if outcome and outcome[0] == "loads":
                    self.assertIsNotNone(self.fake.app.wait_for_event("load", outcome[1]), f"{outcome[1]} did not load")
                    self.assertEqual(self.handler.addresses()[handed:], [])
                    # Back to the dashboard for the next request.
                    dashboards = len(self.fake.app.events_named("load", "/dashboard"))
                    self.click_tile(window, "own")
                    self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=dashboards + 1))
                    continue
                if outcome:
                    self.handler.wait_for(handed + 1)
                self.settle(window)
                self.assertEqual(self.handler.addresses()[handed:], [outcome[1]] if outcome else [])
                self.assertEqual([r.path for r in self.fake.app.pages()[pages:]], [])
                self.assertEqual(self.display.client_windows(), [window])
        self.assertEqual([r.path for r in self.fake.outside.requests], [])

    def test_outside_iframe_loads_inside(self):
        _, window = self.open_dashboard()
        self.click_tile(window, "frame")
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/frame"))
        self.assertIsNotNone(self.fake.outside.wait_for_event("load", "/embedded", timeout=5), "the frame did not load")
        time.sleep(0.5)
        self.assertEqual(self.handler.addresses(), [])

        # A link inside the frame loads the next outside page in the frame: nothing is handed
        # off, no window opens, and the top frame keeps its page.
        frame_left, frame_top, _, _ = fake_app.FRAME_BOX
        x, y = fake_app.centre(fake_app.EMBEDDED_LINK_BOX)
        self.display.click(window, frame_left + x, frame_top + y)
        self.assertIsNotNone(self.fake.outside.wait_for_event("load", "/inner-next", timeout=10),
                             "the frame's link did not load in the frame")
        time.sleep(0.5)
        self.assertEqual([r.path for r in self.fake.outside.pages()].count("/inner-next"), 1)
        self.assertEqual(self.handler.addresses(), [])
        self.assertEqual(len(self.fake.app.events_named("load", "/frame")), 1)
        self.assertEqual([r.path for r in self.fake.app.pages()][-1:], ["/frame"])
        self.assertEqual(self.display.client_windows(), [window])

if __name__ == "__main__":
    unittest.main()
