"""Tables of cases in one open window: every page of the app here asks the fake app which case
comes next ("/next?at=<its path>&typed=<its text field>") and goes there, so the last of those
requests also says which page the window shows and what the user typed into it.

A test class says what the top frame of each case page holds (CASES), which other pages the app
and the outside site serve (app_page, outside_page), and acts with the helpers below; each case
asserts what reached the recording handler, that the outside site received nothing but the
frames' own documents, which page the window shows afterwards and that nothing typed was lost."""

import time
from urllib.parse import parse_qs, quote, urlsplit

from . import fake_app
from .case import DesktopTestCase

OUTSIDE = fake_app.OUTSIDE_ORIGIN
APP = fake_app.APP_ORIGIN
FRAME_LEFT, FRAME_TOP = 24, 76
TYPED_BOX = (24, 520, 300, 32)  # the text field of every case page

_POLL = """
setInterval(function () {
  var typed = document.getElementById('typed');
  fetch('/next?at=' + encodeURIComponent(location.pathname + location.search) +
        '&typed=' + encodeURIComponent(typed ? typed.value : ''), {cache: 'no-store'})
    .then(function (r) { return r.text(); }).then(function (next) { if (next) location.href = next; });
}, 150);
"""


def top_spot(index):
    """A control of a case page, below its frame."""
    return (24 + index * 210, 460, 200, 40)


def frame_spot(index):
    """A control inside a frame, in the frame's own pixels."""
    return (20 + index % 3 * 210, 20 + index // 3 * 50, 200, 40)


def attr(value):
    return fake_app._attr(value)


def placed(box, html):
    left, top, width, height = box
    return (f'<div style="position:absolute;left:{left}px;top:{top}px;width:{width}px;height:{height}px">'
            f'{html}</div>')


def controls(spot, htmls):
    return "".join(placed(spot(i), html) for i, html in enumerate(htmls))


def button(script, label="Go"):
    return f'<button style="width:100%;height:100%" onclick="{attr(script)}">{label}</button>'


def link(href, label="Link", target=None):
    target = f' target="{target}"' if target else ""
    return f'<a style="display:block;height:100%;background:#ffd166" href="{attr(href)}"{target}>{label}</a>'


def form(action, method, target=None):
    target = f' target="{target}"' if target else ""
    return (f'<form style="height:100%" method="{method}" action="{attr(action)}"{target}>'
            '<input type="hidden" name="invoice" value="42"><button style="width:100%;height:100%">Send</button></form>')


def text_field(box, field_id="typed"):
    return placed(box, f'<input id="{field_id}" style="box-sizing:border-box;width:100%;height:100%">')


def frame(src=None, srcdoc=None, frame_id="frame"):
    source = f'src="{attr(src)}"' if src else f'srcdoc="{attr(srcdoc)}"'
    return (f'<iframe id="{frame_id}" {source} style="position:absolute;left:{FRAME_LEFT}px;top:{FRAME_TOP}px;'
            'width:640px;height:360px;border:0"></iframe>')


def script(source):
    return f"<script>{source}</script>"


def page(title, body, source=""):
    return fake_app._page(title, body, source)


class CasePagesTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True
    # What the top frame of each case page holds, by case name.
    CASES = {}

    def app_page(self, path, query):
        """A response for another path of the app, or None."""
        return None

    def outside_page(self, path, query):
        """A response for a path of the outside site, or None."""
        return None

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
                body = self.CASES.get(path[6:], "") + text_field(TYPED_BOX)
                return fake_app._html(fake_app._page("Veltrane", body, _POLL))
            return _response(self.app_page(path, query)) or app_route(request)

        def outside(request):
            path, _, query = request.path.partition("?")
            return _response(self.outside_page(path, query)) or outside_route(request)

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

    def shown_state(self):
        """The page the window shows now and the text in its field: from the first request
        for the next case after this call."""
        since = time.monotonic()
        found = self.fake.app.wait_for(lambda r: [q for q in list(r.requests) if q.at > since and q.path.startswith("/next?")], 5)
        if not found:
            return None, None
        query = parse_qs(urlsplit(found[-1].path).query, keep_blank_values=True)
        return query["at"][0], query.get("typed", [""])[0]

    def shown_path(self):
        return self.shown_state()[0]

    def leaks(self, since):
        """What reached the outside site other than the frames' own documents and reports."""
        return [r.path for r in self.fake.outside.requests[since:]
                if not r.path.startswith(("/f/", "/event", "/favicon.ico"))]

    def type_on_page(self, window, text):
        """Types into the case page's text field, as the user would, until the page has it all:
        on a busy machine the first key press of a click can reach the window before the click
        has moved the focus."""
        typed = "&typed=" + quote(text, safe="-_.!~*'()")  # as encodeURIComponent writes it
        for _ in range(3):
            since = len(self.fake.app.requests)
            self.display.click(window, *fake_app.centre(TYPED_BOX))
            self.display.key("ctrl+a", "BackSpace")
            self.display.type_text(text)
            if self.fake.app.wait_for(lambda r: any(q.path.endswith(typed) for q in list(r.requests)[since:]), 5):
                return
        self.fail("the page did not get what was typed")

    def check(self, window, act=None, handed=(), sign=None, shows=None, grace=1.0, typed=None):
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
        shown, text = self.shown_state()
        self.assertEqual(shown, shows or self.shown)
        if typed is not None:
            self.assertEqual(text, typed, "what the user typed was lost")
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


def _response(made):
    """A page's text as an HTML response; a response as it is."""
    if made is None or isinstance(made, tuple):
        return made
    return fake_app._html(made)
