"""A frame never takes the top page. Whatever an outside frame that the user clicked asks the top
frame to load (about:blank, about:srcdoc, a blob: page of its own making), by a script, a
target=_top link or window.open, the window keeps the app's page as it was, what the user typed
into it included, and nothing is handed off; the frame itself still loads a blank page in its
own place, and the app's own blob: page still takes the top frame. Without its web-process gate
(a test build's fault) the window still shows no document that a frame asked for."""

import json
import unittest

from rig.case_pages import (APP, OUTSIDE, CasePagesTest, button, controls, frame, frame_spot, link, page,
                            script, top_spot)

# A page of the frame's making: a sign-in form that would reach the outside site and a phone
# link, shown with the top page's powers if it ever took the top frame.
_FAKE_SIGN_IN = ("<h1>Sign in to Veltrane</h1><form action='%s/t/phished'><input name=password type=password>"
                 "<button>Sign in</button></form><a href='tel:+15550111'>Call support</a>" % OUTSIDE)
_BLOB = "window.URL.createObjectURL(new Blob([%s], {type: 'text/html'}))" % json.dumps(_FAKE_SIGN_IN)

# What the user clicks in the frame, and what it asks for.
TAKEOVERS = [
    ("top.location = about:blank", button("veltraneReport('tried'); top.location = 'about:blank'")),
    ("top.location = about:srcdoc", button("veltraneReport('tried'); top.location = 'about:srcdoc'")),
    ("top.location.replace(about:blank)", button("veltraneReport('tried'); top.location.replace('about:blank')")),
    ("window.open(about:blank, _top)", button("veltraneReport('tried'); window.open('about:blank', '_top')")),
    ("a blob: page of the frame's", button("veltraneReport('tried'); top.location = %s" % _BLOB)),
    ("target=_top link to about:blank",
     link("about:blank", "blank the top", "_top").replace("<a ", "<a onclick=\"veltraneReport('tried')\" ", 1)),
]
_FRAME_OWN_BLANK = len(TAKEOVERS)

# The app's own page on a blob: address, which asks the fake app for the next case like the others.
_APP_BLOB_PAGE = ("<script>setInterval(function () { fetch('%s/next?at=app-blob-page', {cache: 'no-store'}); }, 150);"
                  "</script><h1>The app's own</h1>" % APP)
# The engine asks a document without a body nothing before it is left: a local document that the
# frame asks for takes the top frame for a moment, and the window loads the app's page back.
_WITHOUT_BODY = script(
    "addEventListener('DOMContentLoaded', function () {"
    " var root = document.documentElement, body = document.body;"
    " while (body.firstChild) root.appendChild(body.firstChild); body.remove();"
    " root.insertAdjacentHTML('beforeend', %s); });" % json.dumps(frame(f"{OUTSIDE}/f/takeover")))
CASES = {
    "takeover": frame(f"{OUTSIDE}/f/takeover"),
    "takeover_without_body": _WITHOUT_BODY,
    "app_blob": controls(top_spot, [button("location.href = window.URL.createObjectURL(new Blob([%s], {type: 'text/html'}))"
                                           % json.dumps(_APP_BLOB_PAGE))]),
}


class FrameTakeoverTest(CasePagesTest):
    CASES = CASES

    def outside_page(self, path, query):
        if path == "/f/takeover":
            own_blank = button("veltraneReport('tried'); location.href = 'about:blank'", "blank myself")
            return page("Outside", controls(frame_spot, [html for _, html in TAKEOVERS] + [own_blank]))
        return None

    def test_a_clicked_frame_cannot_take_the_top_page(self):
        _, window = self.open_dashboard()
        for index, (what, _) in enumerate(TAKEOVERS):
            with self.subTest(what):
                self.go("takeover", "/f/takeover")
                typed = f"typed before case {index}"
                self.type_on_page(window, typed)
                self.check(window, self.click_frame(index), sign=self.tried(self.fake.outside, "/f/takeover"),
                           typed=typed, grace=1.5)

    def test_a_top_page_without_a_body_gets_the_app_back(self):
        _, window = self.open_dashboard()
        for index, (what, _) in enumerate(TAKEOVERS):
            with self.subTest(what):
                self.go("takeover_without_body", "/f/takeover")
                self.check(window, self.click_frame(index), sign=self.tried(self.fake.outside, "/f/takeover"),
                           grace=1.5)

    def test_frames_and_the_app_still_load_local_pages_in_their_own_place(self):
        _, window = self.open_dashboard()
        with self.subTest("the frame blanks itself"):
            self.go("takeover", "/f/takeover")
            self.type_on_page(window, "kept")
            self.check(window, self.click_frame(_FRAME_OWN_BLANK), sign=self.tried(self.fake.outside, "/f/takeover"),
                       typed="kept")
        with self.subTest("the app's own blob: page"):
            self.go("app_blob")
            self.click_top(0)(window)
            self.assertTrue(self.fake.app.wait_for(lambda r: any(q.path == "/next?at=app-blob-page" for q in r.requests), 10),
                            "the app's blob: page was not shown")
            self.assertEqual(self.handler.addresses(), [])


class WithoutTheWebProcessGateTest(CasePagesTest):
    """The window's own last check, on its own: a frame's target=_top link whose request has left
    shows no page in the top frame's place, and nothing is handed off for it."""
    CASES = {"top_targets": frame(f"{OUTSIDE}/f/top-targets")}

    def outside_page(self, path, query):
        if path == "/f/top-targets":
            return page("Outside", controls(frame_spot, [link(f"{OUTSIDE}/t/outside", "outside", "_top"),
                                                         link(f"{APP}/case/landed", "own", "_top")]))
        return None

    def test_a_frames_top_document_is_not_shown(self):
        _, window = self.open_dashboard(VELTRANE_TEST_FAULT="web-process-gate")
        for index, what, requested in [(0, "outside", (self.fake.outside, "/t/outside")),
                                       (1, "own", (self.fake.app, "/case/landed"))]:
            with self.subTest(what):
                self.go("top_targets", "/f/top-targets")
                recorder, path = requested
                self.click_frame(index)(window)
                self.assertTrue(recorder.wait_for(lambda r: any(q.path == path for q in r.requests), 10),
                                "the frame's request did not leave (is the gate still on?)")
                self.assertEqual(self.shown_path(), self.shown)
                self.assertEqual(self.handler.addresses(), [])


if __name__ == "__main__":
    unittest.main()
