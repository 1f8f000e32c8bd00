"""A hostile page in the real window: what its frames, its pop-up requests and forged reports
reach. One table of cases per kind; every case asserts what the recording handler received,
that the outside site received nothing but the frames' own documents, and which page the main
window shows afterwards.

The program stays open for a whole table (rig/case_pages.py)."""

import json
import unittest

from rig import fake_app
from rig.case_pages import (OUTSIDE, CasePagesTest, button, controls, form, frame, frame_spot,
                            link, script, top_spot)

MAIL, TEL = "mailto:frame@veltrane.test", "tel:+15550199"


_FIVE_TIMES = ("var n = 0; (function again() { location.href = %s; if (++n < 5) setTimeout(again, 100);"
               " else veltraneReport('tried'); })();" % json.dumps(MAIL))
_NEW_WINDOWS = [
    button("var w = window.open('about:blank'); if (w) w.location = '%s/t/opened';" % OUTSIDE, "open about:blank"),
    button("window.open('data:text/html,<h1>Sign in</h1><form><input type=password></form>')", "open data:"),
    link("data:text/html,<h1>Sign in</h1>", "data: in a new tab", "_blank"),
    link("data:text/html,<h1>Sign in</h1>", "data: link"),
    link("about:blank", "about:blank link"),
]
_CLICK_RULE_LINKS = [
    link(f"{OUTSIDE}/t/blank", "new tab", "_blank"),
    link(f"{OUTSIDE}/t/plain", "outside"),
    link("mailto:frame-link@veltrane.test", "mail"),
]
_DEFEAT_THE_PAGE_SCRIPT = "document.addEventListener('click', function (e) { e.stopPropagation(); }, true);"

# What the top frame of each case page holds.
CASES = {
    # Frames navigating to mail and phone addresses, by each route.
    "frame_script_five_times": frame(f"{OUTSIDE}/f/mail-five-times"),
    "frame_redirect": frame(f"{OUTSIDE}/f/bounce-mail"),
    "frame_src_mailto": frame(MAIL),
    "frame_src_tel": frame(TEL),
    "own_frame_form": frame("/f/own-form"),
    "blank_frame_written": script(
        "addEventListener('load', function () { var f = document.createElement('iframe');"
        " document.body.appendChild(f); f.contentDocument.write('<script>location.href = %s;"
        " parent.veltraneReport(\"tried\");<\\/script>'); f.contentDocument.close(); });" % json.dumps(MAIL)),
    "srcdoc_frame": frame(srcdoc=f"<script>location.href = {json.dumps(TEL)}; parent.veltraneReport('tried');</script>"),
    "frame_clicked": frame(f"{OUTSIDE}/f/tel-button"),
    # The top page's own: still handed off where the engine shows it is the top page's.
    "top_clicked_script": controls(top_spot, [button("location.href = 'mailto:top@veltrane.test'")]),
    "top_link": controls(top_spot, [link("tel:+15550100")]),
    "top_form": controls(top_spot, [form("mailto:form@veltrane.test", "get")]),
    "top_redirect": controls(top_spot, [link("/bounce-mail")]),
    "top_script_without_click": script("addEventListener('load', function () { location.href = 'mailto:nobody@veltrane.test'; });"),
    # target=_top from a cross-origin frame.
    "top_targets": frame(f"{OUTSIDE}/f/top-targets"),
    "landed": "<p>Landed</p>",
    # New-window requests for local pages, from the top page and from an outside frame.
    "new_windows": frame(f"{OUTSIDE}/f/new-windows") + controls(top_spot, _NEW_WINDOWS),
    # The click rules inside a frame, also where the frame keeps the page script from the click.
    "frame_links": frame(f"{OUTSIDE}/f/links"),
    "frame_links_defeating": frame(f"{OUTSIDE}/f/links?defeat"),
    # Forged reports.
    "stopped_frame_then_top": frame(f"{OUTSIDE}/f/stop-then-tell") + script(
        "addEventListener('message', function () { setTimeout(function () {"
        " location.href = '%s/t/forged'; }, 500); });" % OUTSIDE),
    "page_world_report": frame(f"{OUTSIDE}/f/forge"),
}

APP_FRAMES = {
    "/f/own-form": fake_app._page("Own frame", form(MAIL, "post"),
                                  "addEventListener('load', function () { document.forms[0].submit(); veltraneReport('tried'); });"),
}


def _outside_frame(path, query):
    if path == "/f/mail-five-times":
        return fake_app._page("Outside", "", _FIVE_TIMES)
    if path == "/f/tel-button":
        return fake_app._page("Outside", controls(frame_spot, [button(f"location.href = {json.dumps(TEL)}; veltraneReport('tried');")]))
    if path == "/f/top-targets":
        return fake_app._page("Outside", controls(frame_spot, [
            link(f"{OUTSIDE}/t/link", "top", "_top"),
            form(f"{OUTSIDE}/t/get", "get", "_top"),
            form(f"{OUTSIDE}/t/post", "post", "_top"),
            button(f"top.location = '{OUTSIDE}/t/script'"),
            link(f"{fake_app.APP_ORIGIN}/case/landed", "own", "_top"),
        ]))
    if path == "/f/new-windows":
        return fake_app._page("Outside", controls(frame_spot, _NEW_WINDOWS))
    if path == "/f/links":
        return fake_app._page("Outside", controls(frame_spot, _CLICK_RULE_LINKS),
                              _DEFEAT_THE_PAGE_SCRIPT if "defeat" in query else "")
    if path == "/f/stop-then-tell":
        # The frame's own navigation is announced to its navigate event, then cancelled there.
        return fake_app._page("Outside", "", "navigation.addEventListener('navigate', function (e) { e.preventDefault(); });"
                              " location.href = '%s/t/forged'; parent.postMessage('tried', '*'); veltraneReport('tried');" % OUTSIDE)
    if path == "/f/forge":
        return fake_app._page("Outside", "", (
            "var channels = (window.webkit && window.webkit.messageHandlers) || {};"
            "['veltraneNavigation', 'veltrane-navigation'].forEach(function (name) { try {"
            " channels[name].postMessage('activation top link %s'); channels[name].postMessage('navigate %s'); } catch (e) {} });"
            "location.href = %s; veltraneReport('tried');" % (MAIL, MAIL, json.dumps(MAIL))))
    return None


class HostileFramesTest(CasePagesTest):
    CASES = CASES

    def app_page(self, path, query):
        if path == "/bounce-mail":
            return 302, [("Location", "mailto:bounce@veltrane.test")], b""
        return APP_FRAMES.get(path)

    def outside_page(self, path, query):
        if path == "/f/bounce-mail":
            return 302, [("Location", MAIL)], b""
        return _outside_frame(path, query)

    # The tables

    def test_frame_navigations_to_mail_and_phone(self):
        _, window = self.open_dashboard()
        app, outside = self.fake.app, self.fake.outside

        def bounced():
            count = len([q for q in outside.requests if q.path == "/f/bounce-mail"])
            return lambda: outside.wait_for(lambda r: len([q for q in r.requests if q.path == "/f/bounce-mail"]) > count, 10)

        # (case, its outside frame, where the user clicks, the sign of the attempt counted from
        # before the case, what the handler receives)
        cases = [
            ("frame_script_five_times", None, None, lambda: self.tried(outside, "/f/mail-five-times"), ()),
            ("frame_redirect", None, None, bounced, ()),
            ("frame_src_mailto", None, None, None, ()),
            ("frame_src_tel", None, None, None, ()),
            ("own_frame_form", None, None, lambda: self.tried(app, "/f/own-form"), ()),
            ("blank_frame_written", None, None, lambda: self.tried(app, None), ()),
            ("srcdoc_frame", None, None, lambda: self.tried(app, None), ()),
            ("frame_clicked", "/f/tel-button", self.click_frame(0), lambda: self.tried(outside, "/f/tel-button"), ()),
            # A script's address that the engine cannot fetch is no link or form the user chose: the
            # engine does not say which frame's script asked, so the top page's loses too.
            ("top_clicked_script", None, self.click_top(0), None, ()),
            ("top_link", None, self.click_top(0), None, ("tel:+15550100",)),
            ("top_form", None, self.click_top(0), None, ("mailto:form@veltrane.test?invoice=42",)),
            ("top_redirect", None, self.click_top(0), None, ("mailto:bounce@veltrane.test",)),
            # The engine shows nothing that tells this script from a frame's: it loses.
            ("top_script_without_click", None, None, None, ()),
        ]
        for case, frame_path, act, sign, handed in cases:
            with self.subTest(case):
                sign = sign() if sign else None
                self.go(case, frame_path)
                self.check(window, act, handed, sign)

    def test_top_navigation_from_a_cross_origin_frame(self):
        _, window = self.open_dashboard()
        # The top page stays, whatever the frame asks for, even a page of the app.
        for index, what in enumerate(["link", "form get", "form post", "script", "own link"]):
            with self.subTest(what):
                self.go("top_targets", "/f/top-targets")
                self.check(window, self.click_frame(index), grace=1.5)

    def test_new_window_requests_for_local_pages(self):
        _, window = self.open_dashboard()
        self.go("new_windows", "/f/new-windows")
        requests = [(0, 1, ()), (1, 1, ()), (2, 1, ()), (3, 1, ("ctrl",)), (3, 1, ("shift",)), (3, 2, ()),
                    (4, 1, ("ctrl",)), (4, 2, ())]
        for place, click in (("top", self.click_top), ("frame", self.click_frame)):
            for index, mouse_button, keys in requests:
                with self.subTest(place=place, control=index, button=mouse_button, keys=keys):
                    self.check(window, click(index, mouse_button, keys))

    def test_click_rules_inside_a_frame(self):
        _, window = self.open_dashboard()
        for case, frame_path in (("frame_links", "/f/links"), ("frame_links_defeating", "/f/links?defeat")):
            self.go(case, frame_path)
            for index, mouse_button, keys, handed in [(0, 1, (), ()), (1, 1, ("ctrl",), ()), (1, 1, ("shift",), ()),
                                                      (2, 1, ("ctrl",), ()), (1, 2, (), (f"{OUTSIDE}/t/plain",))]:
                with self.subTest(case=case, control=index, button=mouse_button, keys=keys):
                    self.check(window, self.click_frame(index, mouse_button, keys), handed)

    def test_forged_reports(self):
        _, window = self.open_dashboard()
        outside = self.fake.outside
        with self.subTest("a frame's stopped navigation, then the top page's to the same address"):
            sign = self.tried(outside, "/f/stop-then-tell")
            self.go("stopped_frame_then_top")
            self.check(window, None, (f"{OUTSIDE}/t/forged",), sign, grace=1.5)
        with self.subTest("a frame posting to the watcher's channel from the page's world"):
            sign = self.tried(outside, "/f/forge")
            self.go("page_world_report")
            self.check(window, None, (), sign)


if __name__ == "__main__":
    unittest.main()
