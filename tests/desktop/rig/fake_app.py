"""A local fake of the hosted application on 127.0.0.1:47811 and an outside site on
127.0.0.2:47812, each an http.server in a thread that records every request.

"/dashboard" holds one tile of each kind the window must decide (links to the own host, to an
outside site, mailto:, tel:, file:, ftp:, an unknown scheme, target=_blank, script navigation,
forms, window.open, an iframe of an outside page, cookie and localStorage, beforeunload, a
download). Tiles sit at fixed places, so a test clicks them by position. Every page reports its
load (and other events) to its server by fetch."""

import json
import threading
import time
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from typing import Optional

APP_HOST, APP_PORT = "127.0.0.1", 47811
OUTSIDE_HOST, OUTSIDE_PORT = "127.0.0.2", 47812
APP_ORIGIN = f"http://{APP_HOST}:{APP_PORT}"
OUTSIDE_ORIGIN = f"http://{OUTSIDE_HOST}:{OUTSIDE_PORT}"

TILE_WIDTH, TILE_HEIGHT, TILE_LEFT, TILE_TOP, TILE_STEP_X, TILE_STEP_Y = 280, 52, 24, 76, 304, 70
FRAME_BOX = (24, 76, 640, 360)  # left, top, width, height of the iframe on "/frame"
EMBEDDED_LINK_BOX = (20, 20, 240, 48)  # the link inside the embedded outside page
INVOICE_NAME = "invoice-0042.pdf"
INVOICE_BYTES = b"%PDF-1.4\n% Veltrane test invoice 0042\n%%EOF\n"
REMEMBERED_COOKIE = "veltrane_session=remembered-cookie"
REMEMBERED_NOTE = "remembered-note"


@dataclass(frozen=True)
class Tile:
    key: str
    label: str
    href: Optional[str] = None  # a link
    target: Optional[str] = None
    onclick: Optional[str] = None  # a button running a script
    form: Optional[tuple] = None  # (method, action, name, value): a form with a submit button


def _open(address):
    return f"window.open({json.dumps(address)})"


def _go(address):
    return f"location.href = {json.dumps(address)}"


TILES = [
    Tile("own", "Own page: opens here", href="/page/own"),
    Tile("outside", "Outside site: your browser", href=f"{OUTSIDE_ORIGIN}/landing?from=dashboard#top"),
    Tile("mailto", "mailto: your mail program", href="mailto:support@veltrane.test?subject=Invoice%2042"),
    Tile("tel", "tel: your phone program", href="tel:+15550100"),
    Tile("file", "file: blocked", href="file:///etc/hostname"),
    Tile("ftp", "ftp: blocked", href=f"ftp://{OUTSIDE_HOST}:{OUTSIDE_PORT}/report.txt"),
    Tile("unknown", "Unknown scheme: blocked", href="veltrane-unknown:open?item=1"),
    Tile("blank_outside", "target=_blank, outside: nothing", href=f"{OUTSIDE_ORIGIN}/blank", target="_blank"),
    Tile("blank_own", "target=_blank, own: nothing", href="/page/blank", target="_blank"),
    Tile("script_outside", "Script sets location outside", onclick=_go(f"{OUTSIDE_ORIGIN}/scripted?via=location")),
    Tile("form_post", "Form posts outside", form=("post", f"{OUTSIDE_ORIGIN}/submit", "invoice", "42")),
    Tile("form_get", "Form searches outside", form=("get", f"{OUTSIDE_ORIGIN}/search", "q", "invoices")),
    Tile("redirect", "Own link redirecting outside", href="/redirect-outside"),
    Tile("open_own", "window.open, own page", onclick=_open("/page/opened")),
    Tile("open_outside", "window.open, outside site", onclick=_open(f"{OUTSIDE_ORIGIN}/popup?via=open")),
    Tile("open_blocked", "window.open, ftp: blocked", onclick=_open(f"ftp://{OUTSIDE_HOST}:{OUTSIDE_PORT}/popup")),
    Tile("frame", "Page with an outside iframe", href="/frame"),
    Tile("remember", "Remember me (cookie, storage)", href="/remember"),
    Tile("leave", "Page that asks before leaving", href="/leave"),
    Tile("download", "Download an invoice", href=f"/files/{INVOICE_NAME}"),
    Tile("ping", "Ping the server", onclick="veltraneReport('ping', {n: ++veltranePings})"),
]
_TILE_INDEX = {tile.key: index for index, tile in enumerate(TILES)}


def tile_box(key):
    """left, top, width and height of a dashboard tile, in page pixels."""
    row, column = divmod(_TILE_INDEX[key], 4)
    return (TILE_LEFT + column * TILE_STEP_X, TILE_TOP + row * TILE_STEP_Y, TILE_WIDTH, TILE_HEIGHT)


def centre(box):
    left, top, width, height = box
    return left + width // 2, top + height // 2


def tile_centre(key):
    return centre(tile_box(key))


# Pages

_REPORTER = """
var veltranePings = 0;
function veltraneReport(name, extra) {
  var data = {event: name, path: location.pathname + location.search, cookie: document.cookie,
              note: window.localStorage ? localStorage.getItem('veltrane-note') : null};
  for (var key in (extra || {})) data[key] = extra[key];
  return fetch('/event', {method: 'POST', body: JSON.stringify(data), keepalive: true});
}
addEventListener('load', function () { veltraneReport('load'); });
"""

_STYLE = """
body { margin: 0; font: 15px "DejaVu Sans", sans-serif; background: #f4f6f8; color: #1d2733; }
header { height: 60px; padding: 0 24px; display: flex; align-items: center; background: #1d3557;
         color: white; font-size: 20px; }
.tile { position: absolute; width: %dpx; height: %dpx; margin: 0; }
.tile > a, .tile > button { box-sizing: border-box; display: flex; align-items: center; width: 100%%;
         height: 100%%; padding: 0 14px; border: 1px solid #b8c4d0; border-radius: 6px;
         background: white; color: #1d3557; font: inherit; text-decoration: none; text-align: left;
         cursor: pointer; }
""" % (TILE_WIDTH, TILE_HEIGHT)


def _page(title, body, script=""):
    return (f"<!DOCTYPE html>\n<html><head><meta charset='utf-8'><title>{title}</title>"
            f"<style>{_STYLE}</style><script>{_REPORTER}{script}</script></head>"
            f"<body>{body}</body></html>\n")


def _attr(value):
    return value.replace("&", "&amp;").replace('"', "&quot;")


def _tile_html(tile):
    left, top, _, _ = tile_box(tile.key)
    place = f'class="tile" id="{tile.key}" style="left:{left}px;top:{top}px"'
    if tile.form:
        method, action, name, value = tile.form
        return (f'<form {place} method="{method}" action="{_attr(action)}">'
                f'<input type="hidden" name="{name}" value="{value}">'
                f'<button type="submit">{tile.label}</button></form>')
    if tile.onclick:
        return f'<div {place}><button type="button" onclick="{_attr(tile.onclick)}">{tile.label}</button></div>'
    target = f' target="{tile.target}"' if tile.target else ""
    return f'<div {place}><a href="{_attr(tile.href)}"{target}>{tile.label}</a></div>'


def dashboard_page():
    tiles = "\n".join(_tile_html(tile) for tile in TILES)
    return _page("Veltrane", f"<header>Veltrane demo dashboard</header>\n{tiles}")


def _own_page(heading, extra_body="", script=""):
    back = _tile_html(Tile("own", "Back to the dashboard", href="/dashboard"))
    return _page("Veltrane", f"<header>{heading}</header>{back}{extra_body}", script)


def frame_page():
    left, top, width, height = FRAME_BOX
    return _own_page("A page with an outside site in a frame",
                     f'<iframe src="{OUTSIDE_ORIGIN}/embedded" style="position:absolute;left:{left}px;'
                     f'top:{top}px;width:{width}px;height:{height}px;border:0"></iframe>')


def outside_page(path):
    left, top, width, height = EMBEDDED_LINK_BOX
    link = (f'<a id="inner" href="{OUTSIDE_ORIGIN}/inner-next" style="position:absolute;left:{left}px;'
            f'top:{top}px;width:{width}px;height:{height}px;background:#ffd166">Next outside page</a>')
    return _page("Outside site", f"<p>Outside site: {path}</p>{link}")


def leave_page():
    field_html = ('<input id="field" style="position:absolute;left:24px;top:160px;width:280px;'
                  'height:40px" placeholder="Unsaved text">')
    script = ("addEventListener('beforeunload', function (e) {"
              " e.preventDefault(); e.returnValue = 'You have unsaved changes'; return e.returnValue; });")
    return _own_page("This page asks before you leave", field_html, script)


def remember_page():
    script = ("localStorage.setItem('veltrane-note', %s);"
              "addEventListener('load', function () { veltraneReport('remembered'); });"
              % json.dumps(REMEMBERED_NOTE))
    return _own_page("Remembered: a cookie and a stored note", "", script)


# Recording servers

@dataclass
class Request:
    method: str
    path: str
    headers: dict
    body: bytes
    at: float = field(default_factory=time.monotonic)


class Recorder:
    """Every request and reported event of one server, with waits on them."""

    def __init__(self):
        self._changed = threading.Condition()
        self.requests = []
        self.events = []

    def add(self, request, event=None):
        with self._changed:
            self.requests.append(request)
            if event is not None:
                self.events.append(event)
            self._changed.notify_all()

    def wait_for(self, condition, timeout=15.0):
        """The first true value of condition(recorder); None after timeout."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                value = condition(self)
                if value or time.monotonic() >= deadline:
                    return value or None
                self._changed.wait(max(0.0, deadline - time.monotonic()))

    def pages(self):
        """Requests other than the pages' own event reports."""
        return [r for r in list(self.requests) if r.path != "/event"]

    def events_named(self, name, path=None):
        return [e for e in list(self.events) if e.get("event") == name and (path is None or e.get("path") == path)]

    def wait_for_event(self, name, path=None, count=1, timeout=15.0):
        found = self.wait_for(lambda r: len(r.events_named(name, path)) >= count and r.events_named(name, path), timeout)
        return found[count - 1] if found else None


def _html(text, extra_headers=()):
    return 200, [("Content-Type", "text/html; charset=utf-8"), ("Cache-Control", "no-store"), *extra_headers], text.encode()


def _app_route(request):
    path = request.path.split("?", 1)[0]
    if path == "/":
        return 302, [("Location", "/dashboard")], b""
    if path == "/dashboard":
        return _html(dashboard_page())
    if path.startswith("/page/"):
        return _html(_own_page(f"Own page {path[6:]}"))
    if path == "/frame":
        return _html(frame_page())
    if path == "/remember":
        return _html(remember_page(), [("Set-Cookie", f"{REMEMBERED_COOKIE}; Max-Age=86400; Path=/; SameSite=Lax")])
    if path == "/leave":
        return _html(leave_page())
    if path == "/redirect-outside":
        return 302, [("Location", f"{OUTSIDE_ORIGIN}/redirected")], b""
    if path == f"/files/{INVOICE_NAME}":
        return 200, [("Content-Type", "application/pdf"),
                     ("Content-Disposition", f'attachment; filename="{INVOICE_NAME}"')], INVOICE_BYTES
    if path == "/event":
        return 204, [], b""
    return 404, [("Content-Type", "text/plain")], b"not found\n"


def _outside_route(request):
    path = request.path.split("?", 1)[0]
    if path == "/event":
        return 204, [], b""
    if path == "/favicon.ico":
        return 404, [("Content-Type", "text/plain")], b"not found\n"
    return _html(outside_page(path))


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True


def _handler_class(recorder, route):
    class Handler(BaseHTTPRequestHandler):
        server_version = "VeltraneFake/1"

        def log_message(self, *args):
            pass

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            request = Request(self.command, self.path, dict(self.headers), self.rfile.read(length))
            event = None
            if request.path == "/event" and request.method == "POST":
                try:
                    event = json.loads(request.body or b"{}")
                    event["at"] = request.at
                except ValueError:
                    event = None
            recorder.add(request, event)
            status, headers, body = route(request)
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        do_GET = do_POST = do_HEAD = _serve

    return Handler


class FakeApp:
    """Both servers; app and outside are their recorders."""

    def __init__(self):
        self.app = Recorder()
        self.outside = Recorder()
        self._servers = []

    def start(self, wait_for_port=120.0):
        """Binds both fixed addresses, waiting a while for a port still held by someone else."""
        for (host, port), recorder, route in (((APP_HOST, APP_PORT), self.app, _app_route),
                                              ((OUTSIDE_HOST, OUTSIDE_PORT), self.outside, _outside_route)):
            deadline = time.monotonic() + wait_for_port
            while True:
                try:
                    server = _Server((host, port), _handler_class(recorder, route))
                    break
                except OSError:
                    if time.monotonic() >= deadline:
                        self.stop()
                        raise
                    time.sleep(0.1)
            threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
            self._servers.append(server)
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers.clear()

    def serve_until_interrupted(self):
        self.start()
        try:
            threading.Event().wait()
        finally:
            self.stop()
