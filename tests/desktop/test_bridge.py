"""The page-to-native bridge in the real window: the hosted page asks for every command of the
permission catalogue and a few of the application's own, and every one is refused with its
exact text; a drag region neither moves nor maximises the window."""

import json
import subprocess
import time
import unittest

from rig import DesktopTestCase, fake_app

# Every command of the framework's plugins and of the link opener, by plugin name.
PLUGIN_COMMANDS = {
    "app": "app_hide app_show bundle_type default_window_icon exit fetch_data_store_identifiers "
           "identifier name register_listener remove_data_store remove_listener set_app_theme "
           "set_dock_visibility supports_multiple_windows ui_framework_version version",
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


# The dashboard of this test is the bridge page; every other address is the fake's own.
_fake_route = fake_app._app_route


def _route(request):
    if request.path.split("?", 1)[0] == "/dashboard":
        return fake_app._html(bridge_page())
    return _fake_route(request)


fake_app._app_route = _route


class BridgeTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def xdotool(self, *argv):
        subprocess.run(["xdotool", *map(str, argv)], env=self.display.env, check=True, timeout=30)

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
