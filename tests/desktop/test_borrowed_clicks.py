"""A frame never borrows the user's click on the top page. An outside frame that has the focus
(the user clicked into its text field) runs its blur handler inside the user's next click on an
ordinary button of the top page; an iframe that the app removes in a click handler runs its
pagehide and unload handlers inside that click. Whatever they navigate to or open, nothing is
handed off, nothing reaches the outside site, and the app's page stays as it was. The user's own
mail link and the top page's own window.open in the same click still hand off their address,
once; a frame's own button that opens a window opens nothing (the engine refuses frames' windows,
as nothing tells a frame's own click from a borrowed one)."""

import unittest

from rig.case_pages import (OUTSIDE, CasePagesTest, button, controls, frame, frame_spot, link, page, text_field,
                            top_spot)

# What the focused frame does when it loses the focus, by case.
BORROWERS = {
    "own_mail": "location.href = 'mailto:borrowed@veltrane.test'",
    "top_phone": "top.location = 'tel:+15550123'",
    "window": f"window.open('{OUTSIDE}/t/borrowed-window')",
    "top_outside": f"top.location = '{OUTSIDE}/t/borrowed-top'",
    "top_blank": "top.location = 'about:blank'",
}
# What the removed frame does as it goes.
_ON_THE_WAY_OUT = (
    "function go() { veltraneReport('tried'); window.open('%s/t/unload-window');"
    " top.location = 'tel:+15550124'; location.href = 'mailto:unload@veltrane.test'; }"
    " addEventListener('pagehide', go); addEventListener('unload', go);" % OUTSIDE)

_TOP_CONTROLS = controls(top_spot, [
    button("veltraneReport('clicked')", "Ordinary button"),
    link("mailto:chosen@veltrane.test", "Mail us"),
    button(f"window.open('{OUTSIDE}/t/top-window')", "Open the help"),
    button("document.getElementById('frame').remove(); veltraneReport('removed')", "Close the widget"),
])
CASES = {f"borrow_{name}": frame(f"{OUTSIDE}/f/borrow?do={name}") + _TOP_CONTROLS for name in BORROWERS}
CASES["removed"] = frame(f"{OUTSIDE}/f/goes") + _TOP_CONTROLS
CASES["frame_opens"] = frame(f"{OUTSIDE}/f/opens")


class BorrowedClicksTest(CasePagesTest):
    CASES = CASES

    def outside_page(self, path, query):
        if path == "/f/borrow":
            action = BORROWERS[query.partition("=")[2]]
            return page("Outside", text_field(frame_spot(0), "frame-field"),
                        "addEventListener('focus', function () { veltraneReport('focused'); });"
                        "addEventListener('blur', function () { veltraneReport('tried'); %s; });" % action)
        if path == "/f/goes":
            return page("Outside", "", _ON_THE_WAY_OUT)
        if path == "/f/opens":
            return page("Outside", controls(frame_spot, [button(f"veltraneReport('tried'); window.open('{OUTSIDE}/t/frame-window')")]))
        return None

    def focus_frame_then_click_top(self, frame_path, index):
        def act(window):
            focused = len(self.fake.outside.events_named("focused", frame_path))
            self.click_frame(0)(window)
            self.assertIsNotNone(self.fake.outside.wait_for_event("focused", frame_path, count=focused + 1),
                                 "the frame did not take the focus")
            self.click_top(index)(window)
        return act

    def test_a_focused_frame_borrows_nothing_from_a_click_on_the_top_page(self):
        _, window = self.open_dashboard()
        # (what the top page's click is on, what the handler receives)
        clicks = [(0, ()), (1, ("mailto:chosen@veltrane.test",)), (2, (f"{OUTSIDE}/t/top-window",))]
        for name in BORROWERS:
            for index, handed in clicks:
                with self.subTest(borrower=name, click=index):
                    self.go(f"borrow_{name}", f"/f/borrow?do={name}")
                    typed = f"{name} {index}"
                    self.type_on_page(window, typed)
                    self.check(window, self.focus_frame_then_click_top(f"/f/borrow?do={name}", index), handed,
                               sign=self.tried(self.fake.outside, f"/f/borrow?do={name}"), typed=typed, grace=1.5)

    def test_a_frame_removed_in_a_click_handler_borrows_nothing(self):
        _, window = self.open_dashboard()
        self.go("removed", "/f/goes")
        self.type_on_page(window, "before the widget closed")
        self.check(window, self.click_top(3), sign=self.tried(self.fake.outside, "/f/goes"),
                   typed="before the widget closed", grace=1.5)

    def test_a_frames_own_click_opens_no_window(self):
        _, window = self.open_dashboard()
        self.go("frame_opens", "/f/opens")
        self.check(window, self.click_frame(0), sign=self.tried(self.fake.outside, "/f/opens"))


if __name__ == "__main__":
    unittest.main()
