"""The page-to-native bridge in the real window: the hosted page asks for every command of the
permission catalogue and a few of the application's own, and every one is refused with its
exact text, also on the web process that replaces a killed one; a drag region neither moves nor
maximises the window; the page cannot reach the bridge's own channel or its per-launch key; a
request over the bridge's limit is refused before the program holds it; and however many requests
a page or its frames send at once, the program holds no more of them than its budget."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

from rig import DesktopTestCase, fake_app
from rig.processes import peak_memory_kib, wait_until, web_processes

# Every command of the framework's plugins and of the link opener, by plugin name.
PLUGIN_COMMANDS = {
    "app": "app_hide app_show bundle_type default_window_icon exit fetch_data_store_identifiers "
           "framework_version identifier name register_listener remove_data_store remove_listener "
           "set_app_theme set_dock_visibility supports_multiple_windows version",
    "event": "emit emit_to listen unlisten",
    "image": "from_bytes from_path new rgba size",
    "menu": "append create_default get insert is_checked is_enabled items new popup prepend remove "
            "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
            "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
    "path": "basename dirname extname is_absolute join normalize resolve resolve_directory",
    "resources": "close",
    "tray": "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template "
            "set_menu set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
    "webview": "clear_all_browsing_data create_webview create_webview_window get_all_webviews "
               "internal_toggle_devtools print reparent set_webview_auto_resize "
               "set_webview_background_color set_webview_focus set_webview_position set_webview_size "
               "set_webview_zoom webview_close webview_hide webview_position webview_show webview_size",
    "window": "activity_name available_monitors center close create current_monitor cursor_position "
              "destroy get_all_windows hide inner_position inner_size internal_toggle_maximize "
              "is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
              "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
              "maximize minimize monitor_from_point outer_position outer_size primary_monitor "
              "request_user_attention scale_factor scene_identifier set_always_on_bottom "
              "set_always_on_top set_background_color set_badge_count set_badge_label set_closable "
              "set_content_protected set_cursor_grab set_cursor_icon set_cursor_position "
              "set_cursor_visible set_decorations set_effects set_enabled set_focus set_focusable "
              "set_fullscreen set_fullscreen_on_monitor set_icon set_ignore_cursor_events "
              "set_max_size set_maximizable set_min_size set_minimizable set_overlay_icon "
              "set_position set_progress_bar set_resizable set_shadow set_simple_fullscreen set_size "
              "set_size_constraints set_skip_taskbar set_theme set_title set_title_bar_style "
              "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title "
              "toggle_maximize unmaximize unminimize",
    "opener": "open_path open_url reveal_item_in_dir",
}
CATALOGUE_COMMANDS = [f"plugin:{plugin}|{command}" for plugin, names in PLUGIN_COMMANDS.items()
                      for command in names.split()]
APPLICATION_COMMANDS = ["greet", "get_settings", "save_invoice", "plugin", "plugin:"]
CHANNEL_FETCH = "plugin:__veltrane_channel__|fetch"

DRAG_BOX = (24, 76, 600, 120)  # left, top, width, height of the drag region, in page pixels

_PAGE_SCRIPT = """
var commands = %s;
function settled(command, answer) {
  return answer.then(function (value) { return {command: command, outcome: 'resolved', value: value}; },
                     function (error) { return {command: command, outcome: 'rejected', value: error}; });
}
addEventListener('load', function () {
  var bridge = window.__VELTRANE__;
  if (!bridge) { veltraneReport('answers', {answers: null}); return; }
  var invoke = bridge.invoke;
  // What the page's own scripts (the drag region among them) ask for is reported as well.
  bridge.invoke = function (command, args) {
    var answer = invoke(command, args);
    settled(command, answer).then(function (result) { veltraneReport('asked', result); });
    return answer;
  };
  Promise.all(commands.map(function (command) { return settled(command, invoke(command, {})); }))
    .then(function (answers) { veltraneReport('answers', {pattern: bridge.pattern, answers: answers}); });
});
"""


def bridge_page():
    left, top, width, height = DRAG_BOX
    region = (f'<div data-veltrane-drag-region style="position:absolute;left:{left}px;top:{top}px;'
              f'width:{width}px;height:{height}px;background:#1d3557;color:white">Drag here</div>')
    commands = CATALOGUE_COMMANDS + APPLICATION_COMMANDS + [CHANNEL_FETCH]
    return fake_app._page("Veltrane", region, _PAGE_SCRIPT % json.dumps(commands))


# What the page's own scripts would use to reach the native side without the bridge: the
# engine's message channel of the relay, and the relay's key, which it could catch in any global
# function of its world that the relay calls (JSON, events, the channel's postMessage).
_ISOLATION_SCRIPT = """
var caught = [];
function catchIn(holder, name) {
  var original = holder[name];
  holder[name] = function () {
    for (var i = 0; i < arguments.length; i++) {
      var value = arguments[i];
      var text = typeof value === 'string' ? value : (value && typeof value === 'object' ? JSON_text(value) : '');
      if (/"key"|launch|veltrane:\\/\\//.test(text)) caught.push(name + ': ' + text.slice(0, 200));
    }
    return original.apply(this, arguments);
  };
}
var JSON_text = JSON.stringify.bind(JSON);
function channels() {
  var handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers) return [];
  return ['veltrane', 'veltraneNavigation'].filter(function (name) { return !!handlers[name]; });
}
addEventListener('load', function () {
  var reachable = channels();
  catchIn(JSON, 'stringify');
  catchIn(JSON, 'parse');
  catchIn(EventTarget.prototype, 'dispatchEvent');
  reachable.forEach(function (name) { catchIn(window.webkit.messageHandlers[name], 'postMessage'); });
  var forged = reachable.indexOf('veltrane') < 0 ? Promise.resolve(null) :
    window.webkit.messageHandlers.veltrane.postMessage(JSON_text(
      {key: '', url: 'veltrane://localhost/', command: 'greet', args: {}}));
  var asked = window.__VELTRANE__.invoke('greet', {}).then(null, function (error) { return error; });
  Promise.all([forged, asked]).then(function (results) {
    veltraneReport('isolation', {channels: reachable, caught: caught, forged: results[0], asked: results[1]});
  });
});
"""

# Requests over the bridge's limit, each sent when its button is clicked, so that the test can
# read the program's peak memory between them.
LIMIT = 1 << 20
BUTTONS = {"small": ("mailto", 10), "just_over": ("own", LIMIT + 1), "hundred_mb": ("outside", 100 * 1000 * 1000)}
_OVERSIZED_SCRIPT = """
function askWith(name, length) {
  var args = {text: 'x'.repeat(length)};
  window.__VELTRANE__.invoke('plugin:opener|open_url', args).then(null, function (error) {
    veltraneReport('oversized', {name: name, error: error});
  });
}
"""


def oversized_page():
    buttons = "".join(fake_app._tile_html(fake_app.Tile(key, f"Send {name}", onclick=f"askWith('{name}', {size})"))
                      for name, (key, size) in BUTTONS.items())
    return fake_app._page("Veltrane", buttons, _OVERSIZED_SCRIPT)


# Requests just under the limit, many at once, as a page that pushes the window would send them:
# from the top page, or from frames of its own, each of which has a relay of its own.
FULL = LIMIT - 200  # characters of a request's text, so that its message stays under the limit
BUDGET = 16 << 20
OVER_BUDGET = f"bridge requests in flight would exceed {BUDGET} bytes"
OPEN_URL_REFUSED = "Command plugin:opener|open_url not allowed by ACL"
BURST_TILES = {"top": "own", "frames": "outside", "once": "mailto", "leave": "tel", "reload": "file"}
TICKET_LIFETIME = 10  # seconds
_BURST_SCRIPT = """
var FULL = %d;
function ask(win, text) {
  return win.__VELTRANE__.invoke('plugin:opener|open_url', {url: text}).then(null, function (error) {
    return error;
  });
}
// Sends `count` requests at once from the bridge of `win`; settles with how many got each answer,
// and how many were answered before the call that sent them returned.
function burst(win, count) {
  var text = 'x'.repeat(FULL), atOnce = 0, sending = true, asked = [];
  win.document.addEventListener('veltrane-bridge:answer', function () { if (sending) atOnce++; });
  for (var i = 0; i < count; i++) asked.push(ask(win, text));
  sending = false;
  return Promise.all(asked).then(function (errors) {
    var answers = {};
    errors.forEach(function (error) { answers[error] = (answers[error] || 0) + 1; });
    return {answers: answers, atOnce: atOnce};
  });
}
function framesOfTheirOwn(count) {
  var loaded = [];
  for (var i = 0; i < count; i++) {
    var frame = document.createElement('iframe');
    frame.srcdoc = '<p>frame ' + i + '</p>';
    frame.style.cssText = 'position:absolute;left:0;top:600px;width:10px;height:10px';
    loaded.push(new Promise(function (resolve) { frame.onload = resolve; }).then(
      function (event) { return event.target; }));
    document.body.appendChild(frame);
  }
  return Promise.all(loaded);
}
function burstFromTop() {
  burst(window, 1500).then(function (result) { veltraneReport('burst', result); });
}
function burstFromFrames() {
  framesOfTheirOwn(40).then(function (frames) {
    return Promise.all(frames.map(function (frame) { return burst(frame.contentWindow, 40); }));
  }).then(function (results) {
    var total = {answers: {}, atOnce: 0};
    results.forEach(function (result) {
      total.atOnce += result.atOnce;
      for (var error in result.answers) total.answers[error] = (total.answers[error] || 0) + result.answers[error];
    });
    veltraneReport('burst', total);
  });
}
function askOnce() {
  ask(window, 'x'.repeat(FULL)).then(function (error) { veltraneReport('once', {error: error}); });
}
// Frames that ask and are removed before their requests could be sent.
function leave() {
  framesOfTheirOwn(12).then(function (frames) {
    var text = 'x'.repeat(FULL);
    frames.forEach(function (frame) {
      ask(frame.contentWindow, text);
      frame.remove();
    });
    veltraneReport('left');
  });
}
""" % FULL


def burst_page():
    actions = {"top": "burstFromTop()", "frames": "burstFromFrames()", "once": "askOnce()",
               "leave": "leave()", "reload": "location.reload()"}
    tiles = "".join(fake_app._tile_html(fake_app.Tile(BURST_TILES[name], name, onclick=action))
                    for name, action in actions.items())
    return fake_app._page("Veltrane", tiles, _BURST_SCRIPT)


# The dashboard of these tests is one of these pages (the bridge page unless a test says
# otherwise); every other address is the fake's own.
PAGES = {
    "bridge": bridge_page,
    "isolation": lambda: fake_app._page("Veltrane", "", _ISOLATION_SCRIPT),
    "oversized": oversized_page,
    "burst": burst_page,
}
_dashboard = {"page": "bridge"}
_fake_route = fake_app._app_route


def _route(request):
    if request.path.split("?", 1)[0] == "/dashboard":
        return fake_app._html(PAGES[_dashboard["page"]]())
    return _fake_route(request)


fake_app._app_route = _route


class BridgeTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def xdotool(self, *argv):
        subprocess.run(["xdotool", *map(str, argv)], env=self.display.env, check=True, timeout=30)

    def setUp(self):
        super().setUp()
        self.addCleanup(_dashboard.update, page="bridge")

    def asked(self, command, count=1):
        found = self.fake.app.wait_for(
            lambda r: len([e for e in r.events_named("asked") if e["command"] == command]) >= count)
        self.assertIsNotNone(found, f"the page never asked for {command}")
        return [e for e in self.fake.app.events_named("asked") if e["command"] == command][count - 1]

    def test_every_command_is_refused_with_its_text(self):
        program, window = self.open_dashboard()
        report = self.fake.app.wait_for_event("answers", "/dashboard")
        self.assertIsNotNone(report, "the page reported no answers")
        self.assertIsNotNone(report["answers"], "the page has no bridge")
        self.assertEqual(report["pattern"], "brownfield")
        answers = {answer["command"]: answer for answer in report["answers"]}
        self.assertEqual(len(CATALOGUE_COMMANDS), 168)
        for command in CATALOGUE_COMMANDS + APPLICATION_COMMANDS:
            with self.subTest(command):
                self.assertEqual((answers[command]["outcome"], answers[command]["value"]),
                                 ("rejected", f"Command {command} not allowed by ACL"))
        # The internal channel fetch passes the check; there is simply no data on any channel.
        self.assertEqual((answers[CHANNEL_FETCH]["outcome"], answers[CHANNEL_FETCH]["value"]),
                         ("rejected", "channel data not found"))
        self.assertTrue(program.running())
        self.assertEqual(self.handler.addresses(), [])
        self.assert_closes_with_zero(program, window)

    def test_requests_are_refused_the_same_on_a_new_web_process(self):
        program, window = self.open_dashboard()
        self.assertIsNotNone(self.fake.app.wait_for_event("answers", "/dashboard"))
        (first,) = web_processes(program.pid)
        os.kill(first, signal.SIGKILL)
        report = self.fake.app.wait_for_event("answers", "/dashboard", count=2, timeout=20)
        self.assertIsNotNone(report, "the reloaded page reported no answers")
        self.assertIsNotNone(report["answers"], "the reloaded page has no bridge")
        for answer in report["answers"]:
            if answer["command"] != CHANNEL_FETCH:
                self.assertEqual((answer["outcome"], answer["value"]),
                                 ("rejected", f"Command {answer['command']} not allowed by ACL"))
        self.assert_closes_with_zero(program, window)

    def test_page_reaches_neither_the_relay_channel_nor_the_key(self):
        _dashboard["page"] = "isolation"
        program, window = self.open_dashboard()
        report = self.fake.app.wait_for_event("isolation", "/dashboard")
        self.assertIsNotNone(report, "the isolation page reported nothing")
        self.assertEqual(report["channels"], [], "the page sees a channel of the program's own worlds")
        self.assertEqual(report["caught"], [], "the page caught what the relay sends")
        self.assertIsNone(report["forged"])
        self.assertEqual(report["asked"], "Command greet not allowed by ACL")
        self.assert_closes_with_zero(program, window)

    def test_request_over_the_limit_is_refused_before_the_program_holds_it(self):
        _dashboard["page"] = "oversized"
        program, window = self.open_dashboard()
        def ask(name):
            self.click_tile(window, BUTTONS[name][0])
            answered = self.fake.app.wait_for(
                lambda r: [e for e in r.events_named("oversized") if e["name"] == name], timeout=60)
            self.assertIsNotNone(answered, f"no answer to {name}")
            return answered[0]["error"]

        # A small request first, so that the window's own first work on a click is done.
        self.assertEqual(ask("small"), "Command plugin:opener|open_url not allowed by ACL")
        time.sleep(0.5)
        peaks = {"before": peak_memory_kib(program.pid)}
        for name in ("just_over", "hundred_mb"):
            self.assertEqual(ask(name), f"bridge request larger than {LIMIT} bytes")
            peaks[name] = peak_memory_kib(program.pid)
        print("\npeak memory of the program (VmHWM): " +
              ", ".join(f"{name} {kib / 1024:.1f} MiB" for name, kib in peaks.items()), file=sys.stderr)
        # The program holds no copy of a refused request: its peak grows by far less than the
        # requests are large (what it grows by is the window's own work, within a few times
        # the limit).
        self.assertLess(peaks["hundred_mb"] - peaks["before"], 16 * LIMIT // 1024)
        self.assertTrue(program.running())
        self.assert_closes_with_zero(program, window)

    def burst_tile(self, window, name, event, timeout=15):
        """Clicks the burst page's tile `name` and returns the report `event` that follows, or None."""
        count = len(self.fake.app.events_named(event, "/dashboard")) + 1
        self.click_tile(window, BURST_TILES[name])
        return self.fake.app.wait_for_event(event, "/dashboard", count=count, timeout=timeout)

    def ask_once(self, window):
        report = self.burst_tile(window, "once", "once")
        self.assertIsNotNone(report, "the page's single request was not answered")
        return report["error"]

    def assert_burst_held_within_the_budget(self, name, requests):
        _dashboard["page"] = "burst"
        program, window = self.open_dashboard()
        # One request first, so that the window's own first work on a request is done.
        self.assertEqual(self.ask_once(window), OPEN_URL_REFUSED)
        time.sleep(0.5)
        before = peak_memory_kib(program.pid)
        report = self.burst_tile(window, name, "burst", timeout=240)
        after = peak_memory_kib(program.pid)
        print(f"\npeak memory of the program (VmHWM) around {requests} requests from {name}: "
              f"before {before / 1024:.1f} MiB, after {after / 1024:.1f} MiB", file=sys.stderr)
        # What the window holds for requests in flight stays within a few times the budget (on a
        # busy machine a ticket may lapse before its request comes, and one more budget's worth
        # get through); without the budget it grows by hundreds of MiB.
        self.assertLess(after - before, 8 * BUDGET // 1024)
        self.assertIsNotNone(report, "the burst was not answered")
        answers = report["answers"]
        self.assertEqual(set(answers), {OPEN_URL_REFUSED, OVER_BUDGET}, answers)
        self.assertEqual(sum(answers.values()), requests)
        # Once they are answered, their room is free again.
        self.assertEqual(self.ask_once(window), OPEN_URL_REFUSED)
        self.assertTrue(program.running())
        self.assert_closes_with_zero(program, window)
        return report

    def test_a_burst_from_the_page_is_held_within_the_budget(self):
        report = self.assert_burst_held_within_the_budget("top", 1500)
        # Those that do not fit are refused by the page's relay at once, before it sends them.
        self.assertEqual(report["atOnce"], report["answers"][OVER_BUDGET])

    def test_a_burst_from_many_frames_is_held_within_one_budget(self):
        self.assert_burst_held_within_the_budget("frames", 40 * 40)

    def test_room_held_by_frames_that_went_away_is_given_back(self):
        _dashboard["page"] = "burst"
        program, window = self.open_dashboard()
        self.assertEqual(self.ask_once(window), OPEN_URL_REFUSED)
        # Frames removed while they waited for room hold it: the window cannot know they are gone.
        self.assertIsNotNone(self.burst_tile(window, "leave", "left"))
        self.assertEqual(self.ask_once(window), OVER_BUDGET)
        # A new page gives it back.
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        self.click_tile(window, BURST_TILES["reload"])
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1))
        self.assertEqual(self.ask_once(window), OPEN_URL_REFUSED)
        # So does the end of the tickets' lifetime, on the same page.
        self.assertIsNotNone(self.burst_tile(window, "leave", "left"))
        self.assertEqual(self.ask_once(window), OVER_BUDGET)
        time.sleep(TICKET_LIFETIME + 1)
        self.assertEqual(self.ask_once(window), OPEN_URL_REFUSED)
        self.assert_closes_with_zero(program, window)

    def test_drag_region_moves_and_maximises_nothing(self):
        program, window = self.open_dashboard()
        self.assertIsNotNone(self.fake.app.wait_for_event("answers", "/dashboard"))
        before = self.display.geometry(window)
        x, y = fake_app.centre(DRAG_BOX)

        # A drag with the left button held.
        self.xdotool("mousemove", "--sync", "--window", window, x, y)
        self.xdotool("mousedown", 1)
        for step in range(1, 11):
            self.xdotool("mousemove", "--window", window, x + 20 * step, y + 15 * step)
            time.sleep(0.03)
        self.xdotool("mouseup", 1)
        refused = self.asked("plugin:window|start_dragging")
        self.assertEqual((refused["outcome"], refused["value"]),
                         ("rejected", "Command plugin:window|start_dragging not allowed by ACL"))

        # A double click.
        self.xdotool("mousemove", "--sync", "--window", window, x, y)
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        refused = self.asked("plugin:window|internal_toggle_maximize")
        self.assertEqual((refused["outcome"], refused["value"]),
                         ("rejected", "Command plugin:window|internal_toggle_maximize not allowed by ACL"))

        time.sleep(0.5)
        after = self.display.geometry(window)
        self.assertEqual({k: after[k] for k in ("x", "y", "width", "height")},
                         {k: before[k] for k in ("x", "y", "width", "height")})
        self.assertFalse({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
                         & self.display.wm_states(window))
        self.assert_closes_with_zero(program, window)


if __name__ == "__main__":
    unittest.main()
