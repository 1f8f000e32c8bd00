#include "src/context/permissions/manifest_builder.hpp"

// Command lists are in byte order of their names; default sets keep their own order.

namespace veltrane {

// The application plugin: identity, visibility, themes and data stores.
PermissionManifest core_app_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
            "fetch_data_store_identifiers", "framework_version", "identifier", "name",
            "register_listener", "remove_data_store", "remove_listener",
            "set_app_theme", "set_dock_visibility", "supports_multiple_windows",
            "version"
        },
        {
            "allow-version", "allow-name", "allow-framework-version",
            "allow-identifier", "allow-bundle-type", "allow-register-listener",
            "allow-remove-listener", "allow-supports-multiple-windows"
        });
    // clang-format on
}

// The event plugin: listening to and emitting events.
PermissionManifest core_event_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "emit", "emit_to", "listen", "unlisten"
        },
        {
            "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"
        });
    // clang-format on
}

// The image plugin: making images and reading their pixels and size.
PermissionManifest core_image_manifest() {
    // clang-format off
    return build_plugin_manifest(
        {
            "from_bytes", "from_path", "new", "rgba", "size"
        },
        {
            "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
            "allow-size"
        });
    // clang-format on
}

}  // namespace veltrane
