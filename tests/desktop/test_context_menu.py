"""The engine's context menu still takes the window back, forward and reloads its page: the user
chose them, and the top frame leaves its document for them as it does for the app's own links."""

import time
import unittest

from rig import fake_app
from rig.case_pages import CasePagesTest, controls, link, page, top_spot

# Pages that do not ask for the next case, each reporting when it is shown (also from the
# engine's page cache, which gives no load event).
_SHOWN = "addEventListener('pageshow', function () { veltraneReport('shown'); });"
MENU_PAGES = {
    "/menu/first": page("First", controls(top_spot, [link("/menu/second", "Second page")]), _SHOWN),
    "/menu/second": page("Second", "", _SHOWN),
}


class ContextMenuTest(CasePagesTest):
    def app_page(self, path, query):
        return MENU_PAGES.get(path)

    def choose(self, window, key):
        """Opens the context menu on an empty spot of the page and picks an item by its key."""
        self.display.click(window, 900, 600, 3)
        time.sleep(0.8)
        self.display.type_text(key)

    def shown(self, path):
        count = len(self.fake.app.events_named("shown", path))
        return lambda: self.fake.app.wait_for_event("shown", path, count=count + 1, timeout=10)

    def test_back_forward_and_reload(self):
        _, window = self.open_dashboard()
        first, second = self.shown("/menu/first"), self.shown("/menu/second")
        self.next_path = "/menu/first"
        self.assertIsNotNone(first(), "the first page was not shown")
        self.display.click(window, *fake_app.centre(top_spot(0)))
        self.assertIsNotNone(second(), "the second page was not shown")
        for key, path in (("b", "/menu/first"), ("f", "/menu/second"), ("r", "/menu/second")):
            with self.subTest(key=key):
                shown = self.shown(path)
                self.choose(window, key)
                self.assertIsNotNone(shown(), f"{path} was not shown after the menu's {key!r}")
        self.assertEqual(self.handler.addresses(), [])
        self.assertEqual(self.display.client_windows(), [window])


if __name__ == "__main__":
    unittest.main()
