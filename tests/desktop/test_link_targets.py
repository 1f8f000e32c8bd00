"""Links and forms of the top page aimed at a window of another name. Only a link meant for a new
tab (target "_blank", or Ctrl or Shift held, with the primary button and without Meta or Alt)
does nothing, as the opener's page script rules; a link or form aimed at any other name asks for
a new window: an outside address is handed to the handler once and nothing reaches the outside
site, an own address loads in the window, a blocked one does nothing."""

import unittest

from rig.case_pages import OUTSIDE, CasePagesTest, controls, form, link, top_spot

CASES = {
    "targets": controls(top_spot, [
        link(f"{OUTSIDE}/t/named", "named", "someWindow"),
        link("/case/landed?via=help", "help", "help"),
        link(f"ftp://127.0.0.2:47812/t/new", "ftp", "_new"),
        form(f"{OUTSIDE}/t/form-named", "get", "someWindow"),
        link(f"{OUTSIDE}/t/blank", "new tab", "_blank"),
    ]),
}


class LinkTargetTest(CasePagesTest):
    CASES = CASES

    def test_links_and_forms_aimed_at_named_windows(self):
        _, window = self.open_dashboard()
        # (control, keys held, what the handler receives)
        clicks = [
            (0, (), (f"{OUTSIDE}/t/named",)),
            (0, ("ctrl",), ()),
            (2, (), ()),
            (3, (), (f"{OUTSIDE}/t/form-named?invoice=42",)),
            (4, (), ()),
            (4, ("shift",), ()),
            # Alt means the click is no new-tab click: the program asks for the window itself.
            (4, ("ctrl", "alt"), (f"{OUTSIDE}/t/blank",)),
        ]
        for index, keys, handed in clicks:
            with self.subTest(control=index, keys=keys):
                self.go("targets")
                self.check(window, self.click_top(index, modifiers=keys), handed)

    def test_an_own_link_aimed_at_a_named_window_loads_in_the_window(self):
        _, window = self.open_dashboard()
        self.go("targets")
        loads = len(self.fake.app.events_named("load", "/case/landed?via=help"))
        # The page it loads asks for the case page again, which shows it afterwards.
        self.check(window, self.click_top(1),
                   sign=lambda: self.fake.app.wait_for_event("load", "/case/landed?via=help", count=loads + 1))


if __name__ == "__main__":
    unittest.main()
