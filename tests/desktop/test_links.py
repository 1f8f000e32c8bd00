"""Clicks on the dashboard's links and the page's own navigations: each address is kept in the
window, handed to the desktop's default handler (the recording one) or dropped."""

import unittest

from rig import DesktopTestCase, fake_app

OUTSIDE = fake_app.OUTSIDE_ORIGIN

# Tile, and the one address the handler must receive.
HAND_OFFS = [
    ("outside", f"{OUTSIDE}/landing?from=dashboard#top"),
    ("mailto", "mailto:support@veltrane.test?subject=Invoice%2042"),
    ("tel", "tel:+15550100"),
    ("script_outside", f"{OUTSIDE}/scripted?via=location"),
    ("form_post", f"{OUTSIDE}/submit"),
    ("form_get", f"{OUTSIDE}/search?q=invoices"),
    ("redirect", f"{OUTSIDE}/redirected"),
]

# Clicks that must change nothing at all: (tile, mouse button, keys held).
NOTHING = [
    ("file", 1, ()),
    ("ftp", 1, ()),
    ("unknown", 1, ()),
    ("blank_outside", 1, ()),
    ("blank_own", 1, ()),
    ("outside", 1, ("ctrl",)),
    ("own", 1, ("ctrl",)),
    ("outside", 1, ("shift",)),
    ("own", 1, ("shift",)),
    ("mailto", 1, ("ctrl",)),
]


class LinkTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def page_requests_after(self, count):
        return [r.path for r in self.fake.app.pages()[count:]]

    def test_own_host_link_loads_in_the_window(self):
        _, window = self.open_dashboard()
        self.click_tile(window, "own")
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/page/own"), "the own page did not load")
        self.assertEqual(self.handler.addresses(), [])
        self.assertEqual(self.fake.outside.requests, [])

    def test_hand_offs_reach_the_handler_once_and_keep_the_page(self):
        _, window = self.open_dashboard()
        for tile, address in HAND_OFFS:
            with self.subTest(tile):
                handed = len(self.handler.addresses())
                pages = len(self.fake.app.pages())
                self.click_tile(window, tile)
                self.handler.wait_for(handed + 1)
                self.settle(window)
                self.assertEqual(self.handler.addresses()[handed:], [address])
                # The redirecting link is itself an own-host request; nothing else may load.
                own = ["/redirect-outside"] if tile == "redirect" else []
                self.assertEqual(self.page_requests_after(pages), own)

    def test_hand_offs_send_nothing_to_the_outside_site(self):
        _, window = self.open_dashboard()
        for tile, _ in HAND_OFFS:
            with self.subTest(tile):
                handed = len(self.handler.addresses())
                self.click_tile(window, tile)
                self.handler.wait_for(handed + 1)
                self.settle(window)
                self.assertEqual([r.path for r in self.fake.outside.requests], [])

    def test_blocked_and_new_tab_clicks_change_nothing(self):
        _, window = self.open_dashboard()
        for tile, button, keys in NOTHING:
            with self.subTest(tile=tile, keys=keys):
                pages = len(self.fake.app.pages())
                self.click_tile(window, tile, button, keys)
                self.settle(window)
                self.assertEqual(self.page_requests_after(pages), [])
                self.assertEqual(self.handler.addresses(), [])
                self.assertEqual(self.fake.outside.requests, [])
                self.assertEqual(self.display.client_windows(), [window])


class WithoutDefaultHandlerTest(DesktopTestCase):
    """No handler is installed for any scheme: hand-offs fail, and nothing else happens."""

    uses_fake_app = True
    watch_windows = True
    session_options = {"system_handlers": False, "handler": False}

    def test_failed_hand_off_changes_nothing(self):
        program, window = self.open_dashboard()
        for tile in ("outside", "mailto", "script_outside"):
            with self.subTest(tile):
                pages = len(self.fake.app.pages())
                self.click_tile(window, tile)
                self.settle(window)
                self.assertEqual([r.path for r in self.fake.app.pages()[pages:]], [])
                self.assertTrue(program.running())
        self.assert_closes_with_zero(program, window)


if __name__ == "__main__":
    unittest.main()
