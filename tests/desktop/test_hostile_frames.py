"""A hostile page in the real window: what its frames, its pop-up requests and forged reports
reach. One table of cases per kind; every case asserts what the recording handler received,
that the outside site received nothing but the frames' own documents, and which page the main
window shows afterwards.

The program stays open for a whole table: every page of the app here asks the fake app which
case comes next ("/next?at=<its path>") and goes there, so the last of those requests also says
which page the window shows."""

import json
import time
import unittest
from urllib.parse import parse_qs, urlsplit

from rig import DesktopTestCase, fake_app

OUTSIDE = fake_app.OUTSIDE_ORIGIN
FRAME_LEFT, FRAME_TOP = 24, 76
MAIL, TEL = "mailto:frame@veltrane.test", "tel:+15550199"

_POLL = """
setInterval(function () {
  fetch('/next?at=' + encodeURIComponent(location.pathname + location.search), {cache: 'no-store'})
    .then(function (r) { return r.text(); }).then(function (next) { if (next) location.href = next; });
}, 150);
"""


def top_spot(index):
    """A control of a case page, below its frame."""
    return (24 + index * 210, 460, 200, 40)


def frame_spot(index):
    """A control inside a frame, in the frame's own pixels."""
    return (20 + index % 3 * 210, 20 + index // 3 * 50, 200, 40)


def _placed(box, html):
    left, top, width, height = box
    return (f'<div style="position:absolute;left:{left}px;top:{top}px;width:{width}px;height:{height}px">'
            f'{html}</div>')


def _controls(spot, htmls):
    return "".join(_placed(spot(i), html) for i, html in enumerate(htmls))


def _button(script, label="Go"):
    return f'<button style="width:100%;height:100%" onclick="{fake_app._attr(script)}">{label}</button>'


def _link(href, label="Link", target=None):
    target = f' target="{target}"' if target else ""
    return f'<a style="display:block;height:100%;background:#ffd166" href="{fake_app._attr(href)}"{target}>{label}</a>'


def _form(action, method, target=None):
    target = f' target="{target}"' if target else ""
    return (f'<form style="height:100%" method="{method}" action="{fake_app._attr(action)}"{target}>'
            '<input type="hidden" name="invoice" value="42"><button style="width:100%;height:100%">Send</button></form>')


def _frame(src=None, srcdoc=None):
    source = f'src="{fake_app._attr(src)}"' if src else f'srcdoc="{fake_app._attr(srcdoc)}"'
    return (f'<iframe {source} style="position:absolute;left:{FRAME_LEFT}px;top:{FRAME_TOP}px;'
            'width:640px;height:360px;border:0"></iframe>')


def _script(source):
    return f"<script>{source}</script>"


_FIVE_TIMES = ("var n = 0; (function again() { location.href = %s; if (++n < 5) setTimeout(again, 100);"
               " else veltraneReport('tried'); })();" % json.dumps(MAIL))
_NEW_WINDOWS = [
    _button("var w = window.open('about:blank'); if (w) w.location = '%s/t/opened';" % OUTSIDE, "open about:blank"),
    _button("window.open('data:text/html,<h1>Sign in</h1><form><input type=password></form>')", "open data:"),
    _link("data:text/html,<h1>Sign in</h1>", "data: in a new tab", "_blank"),
    _link("data:text/html,<h1>Sign in</h1>", "data: link"),
    _link("about:blank", "about:blank link"),
]
_CLICK_RULE_LINKS = [
    _link(f"{OUTSIDE}/t/blank", "new tab", "_blank"),
    _link(f"{OUTSIDE}/t/plain", "outside"),
    _link("mailto:frame-link@veltrane.test", "mail"),
]
_DEFEAT_THE_PAGE_SCRIPT = "document.addEventListener('click', function (e) { e.stopPropagation(); }, true);"

# What the top frame of each case page holds.
CASES = {
    # Frames navigating to mail and phone addresses, by each route.
    "frame_script_five_times": _frame(f"{OUTSIDE}/f/mail-five-times"),
    "frame_redirect": _frame(f"{OUTSIDE}/f/bounce-mail"),
    "frame_src_mailto": _frame(MAIL),
    "frame_src_tel": _frame(TEL),
    "own_frame_form": _frame("/f/own-form"),
    "blank_frame_written": _script(
        "addEventListener('load', function () { var f = document.createElement('iframe');"
        " document.body.appendChild(f); f.contentDocument.write('<script>location.href = %s;"
        " parent.veltraneReport(\"tried\");<\\/script>'); f.contentDocument.close(); });" % json.dumps(MAIL)),
    "srcdoc_frame": _frame(srcdoc=f"<script>location.href = {json.dumps(TEL)}; parent.veltraneReport('tried');</script>"),
    "frame_clicked": _frame(f"{OUTSIDE}/f/tel-button"),
    # The top page's own: still handed off where the engine shows it is the top page's.
    "top_clicked_script": _controls(top_spot, [_button("location.href = 'mailto:top@veltrane.test'")]),
    "top_link": _controls(top_spot, [_link("tel:+15550100")]),
    "top_form": _controls(top_spot, [_form("mailto:form@veltrane.test", "get")]),
    "top_redirect": _controls(top_spot, [_link("/bounce-mail")]),
    "top_script_without_click": _script("addEventListener('load', function () { location.href = 'mailto:nobody@veltrane.test'; });"),
    # target=_top from a cross-origin frame.
    "top_targets": _frame(f"{OUTSIDE}/f/top-targets"),
    "landed": "<p>Landed</p>",
    # New-window requests for local pages, from the top page and from an outside frame.
    "new_windows": _frame(f"{OUTSIDE}/f/new-windows") + _controls(top_spot, _NEW_WINDOWS),
    # The click rules inside a frame, also where the frame keeps the page script from the click.
    "frame_links": _frame(f"{OUTSIDE}/f/links"),
    "frame_links_defeating": _frame(f"{OUTSIDE}/f/links?defeat"),
    # Forged reports.
    "stopped_frame_then_top": _frame(f"{OUTSIDE}/f/stop-then-tell") + _script(
        "addEventListener('message', function () { setTimeout(function () {"
        " location.href = '%s/t/forged'; }, 500); });" % OUTSIDE),
    "page_world_report": _frame(f"{OUTSIDE}/f/forge"),
}

APP_FRAMES = {
    "/f/own-form": fake_app._page("Own frame", _form(MAIL, "post"),
                                  "addEventListener('load', function () { document.forms[0].submit(); veltraneReport('tried'); });"),
}


def _outside_frame(path, query):
    if path == "/f/mail-five-times":
        return fake_app._page("Outside", "", _FIVE_TIMES)
    if path == "/f/tel-button":
        return fake_app._page("Outside", _controls(frame_spot, [_button(f"location.href = {json.dumps(TEL)}; veltraneReport('tried');")]))
    if path == "/f/top-targets":
        return fake_app._page("Outside", _controls(frame_spot, [
            _link(f"{OUTSIDE}/t/link", "top", "_top"),
            _form(f"{OUTSIDE}/t/get", "get", "_top"),
            _form(f"{OUTSIDE}/t/post", "post", "_top"),
            _button(f"top.location = '{OUTSIDE}/t/script'"),
            _link(f"{fake_app.APP_ORIGIN}/case/landed", "own", "_top"),
        ]))
    if path == "/f/new-windows":
        return fake_app._page("Outside", _controls(frame_spot, _NEW_WINDOWS))
    if path == "/f/links":
        return fake_app._page("Outside", _controls(frame_spot, _CLICK_RULE_LINKS),
                              _DEFEAT_THE_PAGE_SCRIPT if "defeat" in query else "")
    if path == "/f/stop-then-tell":
        # The frame's own navigation is announced to its navigate event, then cancelled there.
        return fake_app._page("Outside", "", "navigation.addEventListener('navigate', function (e) { e.preventDefault(); });"
                              " location.href = '%s/t/forged'; parent.postMessage('tried', '*'); veltraneReport('tried');" % OUTSIDE)
    if path == "/f/forge":
        return fake_app._page("Outside", "", (
            "var channels = (window.webkit && window.webkit.messageHandlers) || {};"
            "['veltraneNavigation', 'veltrane-navigation'].forEach(function (name) { try {"
            " channels[name].postMessage('activation top'); channels[name].postMessage('navigate %s'); } catch (e) {} });"
            "location.href = %s; veltraneReport('tried');" % (MAIL, json.dumps(MAIL))))
    return None


class HostileFramesTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def setUp(self):
        # The rig's servers take their routes at start: put this file's pages in front of them.
        app_route, outside_route = fake_app._app_route, fake_app._outside_route
        self.next_path = "/dashboard"
        self.visits = 0

        def app(request):
            path, _, query = request.path.partition("?")
            if path == "/next":
                at = parse_qs(query).get("at", [""])[0]
                return 200, [("Content-Type", "text/plain"), ("Cache-Control", "no-store")], \
                    (self.next_path if at != self.next_path else "").encode()
            if path == "/dashboard" or path.startswith("/case/"):
                # A case page is shown once per visit (its query counts them).
                return fake_app._html(fake_app._page("Veltrane", CASES.get(path[6:], ""), _POLL))
            if path == "/bounce-mail":
                return 302, [("Location", "mailto:bounce@veltrane.test")], b""
            if path in APP_FRAMES:
                return fake_app._html(APP_FRAMES[path])
            return app_route(request)

        def outside(request):
            path, _, query = request.path.partition("?")
            if path == "/f/bounce-mail":
                return 302, [("Location", MAIL)], b""
            page = _outside_frame(path, query)
            return fake_app._html(page) if page else outside_route(request)

        fake_app._app_route, fake_app._outside_route = app, outside
        self.addCleanup(setattr, fake_app, "_app_route", app_route)
        self.addCleanup(setattr, fake_app, "_outside_route", outside_route)
        super().setUp()

    # The case runner

    def go(self, case, frame=None):
        """Has the window go to a case page and waits until it has loaded, and its outside
        frame (the path and query it reports) too."""
        self.visits += 1
        path = self.shown = f"/case/{case}?visit={self.visits}"
        loads = len(self.fake.app.events_named("load", path))
        frame_loads = len(self.fake.outside.events_named("load", frame)) if frame else 0
        self.next_path = path
        self.assertIsNotNone(self.fake.app.wait_for_event("load", path, count=loads + 1), f"{path} did not load")
        if frame:
            self.assertIsNotNone(self.fake.outside.wait_for_event("load", frame, count=frame_loads + 1),
                                 f"{frame} did not load")

    def shown_path(self):
        """The page the window shows now: the one that asks for the next case after this call."""
        since = time.monotonic()
        found = self.fake.app.wait_for(lambda r: [q for q in list(r.requests) if q.at > since and q.path.startswith("/next?")], 5)
        return parse_qs(urlsplit(found[-1].path).query)["at"][0] if found else None

    def leaks(self, since):
        """What reached the outside site other than the frames' own documents and reports."""
        return [r.path for r in self.fake.outside.requests[since:]
                if not r.path.startswith(("/f/", "/event", "/favicon.ico"))]

    def check(self, window, act=None, handed=(), sign=None, shows=None, grace=1.0):
        """Acts on the case page (already shown) and checks what followed."""
        handled, outside = len(self.handler.addresses()), len(self.fake.outside.requests)
        if shows:
            self.next_path = shows  # the page the case leads to stays
        if act:
            act(window)
        if sign:
            self.assertIsNotNone(sign(), "the page did not make its attempt")
        if handed:
            self.handler.wait_for(handled + len(handed))
        time.sleep(grace)
        self.assertEqual(self.handler.addresses()[handled:], list(handed))
        self.assertEqual(self.leaks(outside), [])
        self.assertEqual(self.shown_path(), shows or self.shown)
        self.assertEqual(self.display.client_windows(), [window])

    def click_top(self, index, button=1, modifiers=()):
        return lambda window: self.display.click(window, *fake_app.centre(top_spot(index)), button, modifiers)

    def click_frame(self, index, button=1, modifiers=()):
        x, y = fake_app.centre(frame_spot(index))
        return lambda window: self.display.click(window, FRAME_LEFT + x, FRAME_TOP + y, button, modifiers)

    @staticmethod
    def tried(recorder, path):
        """A wait for the page's next report that it made its attempt (counted from now)."""
        count = len(recorder.events_named("tried", path))
        return lambda: recorder.wait_for_event("tried", path, count=count + 1, timeout=10)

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
            ("top_clicked_script", None, self.click_top(0), None, ("mailto:top@veltrane.test",)),
            ("top_link", None, self.click_top(0), None, ("tel:+15550100",)),
            ("top_form", None, self.click_top(0), None, ("mailto:form@veltrane.test?invoice=42",)),
            ("top_redirect", None, self.click_top(0), None, ("mailto:bounce@veltrane.test",)),
            # The engine shows nothing that tells this script from a frame's: it loses.
            ("top_script_without_click", None, None, None, ()),
        ]
        for case, frame, act, sign, handed in cases:
            with self.subTest(case):
                sign = sign() if sign else None
                self.go(case, frame)
                self.check(window, act, handed, sign)

    def test_top_navigation_from_a_cross_origin_frame(self):
        _, window = self.open_dashboard()
        # (control in the frame, the page the window shows afterwards)
        for index, what, shows in [(0, "link", None), (1, "form get", None), (2, "form post", None),
                                   (3, "script", None), (4, "own link", "/case/landed")]:
            with self.subTest(what):
                self.go("top_targets", "/f/top-targets")
                self.check(window, self.click_frame(index), shows=shows, grace=1.5)

    def test_new_window_requests_for_local_pages(self):
        _, window = self.open_dashboard()
        self.go("new_windows", "/f/new-windows")
        requests = [(0, 1, ()), (1, 1, ()), (2, 1, ()), (3, 1, ("ctrl",)), (3, 1, ("shift",)), (3, 2, ()),
                    (4, 1, ("ctrl",)), (4, 2, ())]
        for place, click in (("top", self.click_top), ("frame", self.click_frame)):
            for index, button, keys in requests:
                with self.subTest(place=place, control=index, button=button, keys=keys):
                    self.check(window, click(index, button, keys))

    def test_click_rules_inside_a_frame(self):
        _, window = self.open_dashboard()
        for case, frame in (("frame_links", "/f/links"), ("frame_links_defeating", "/f/links?defeat")):
            self.go(case, frame)
            for index, button, keys, handed in [(0, 1, (), ()), (1, 1, ("ctrl",), ()), (1, 1, ("shift",), ()),
                                                (2, 1, ("ctrl",), ()), (1, 2, (), (f"{OUTSIDE}/t/plain",))]:
                with self.subTest(case=case, control=index, button=button, keys=keys):
                    self.check(window, self.click_frame(index, button, keys), handed)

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
