#include "src/context/permissions/manifest_builder.hpp"

// Command lists are in byte order of their names; default sets keep their own order.

namespace veltrane {

// The menu plugin: menus and items, their state, pop-ups and application or window menus.
PermissionManifest core_menu_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "append", "create_default", "get", "insert", "is_checked", "is_enabled",
            "items", "new", "popup", "prepend", "remove", "remove_at",
            "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
            "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked",
            "set_enabled", "set_icon", "set_text", "text"
        },
        {
            "allow-new", "allow-append", "allow-prepend", "allow-insert",
            "allow-remove", "allow-remove-at", "allow-items", "allow-get",
            "allow-popup", "allow-create-default", "allow-set-as-app-menu",
            "allow-set-as-window-menu", "allow-text", "allow-set-text",
            "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
            "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
            "allow-is-checked", "allow-set-checked", "allow-set-icon"
        });
    // clang-format on
}

// The path plugin: resolving folders and taking apart, joining and normalising paths.
PermissionManifest core_path_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "basename", "dirname", "extname", "is_absolute", "join", "normalize",
            "resolve", "resolve_directory"
        },
        {
            "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
            "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"
        });
    // clang-format on
}

// The resources plugin.
PermissionManifest core_resources_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "close"
        },
        {
            "allow-close"
        });
    // clang-format on
}

}  // namespace veltrane
