#include "src/context/permissions/manifest_builder.hpp"

// Command lists are in byte order of their names; default sets keep their own order.

namespace veltrane {

// The tray-icon plugin (catalogue data only: this program has no tray icon).
PermissionManifest core_tray_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
            "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
            "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"
        },
        {
            "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon",
            "allow-set-menu", "allow-set-tooltip", "allow-set-title",
            "allow-set-visible", "allow-set-temp-dir-path",
            "allow-set-icon-as-template", "allow-set-icon-with-as-template",
            "allow-set-show-menu-on-left-click"
        });
    // clang-format on
}

// The built-in web-view plugin.
PermissionManifest core_webview_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "clear_all_browsing_data", "create_webview", "create_webview_window",
            "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
            "set_webview_auto_resize", "set_webview_background_color",
            "set_webview_focus", "set_webview_position", "set_webview_size",
            "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
            "webview_show", "webview_size"
        },
        {
            "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
            "allow-internal-toggle-devtools"
        });
    // clang-format on
}

}  // namespace veltrane
