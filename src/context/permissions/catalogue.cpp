#include "src/context/permissions/catalogue.hpp"

#include "src/context/permissions/manifest_builder.hpp"

namespace veltrane {

// Gathers the default sets of the framework's own plugins under one name; it offers no
// command of its own, and the link opener's set is not among its members.
PermissionManifest core_manifest() {
    PermissionManifest manifest;
    manifest.default_set = default_permission_set({
        "core:path:default",
        "core:event:default",
        "core:window:default",
        "core:webview:default",
        "core:app:default",
        "core:image:default",
        "core:resources:default",
        "core:menu:default",
        "core:tray:default",
    });
    return manifest;
}

PermissionCatalogue build_permission_catalogue() {
    PermissionCatalogue catalogue;
    insert_manifest(catalogue, "core", core_manifest());
    insert_manifest(catalogue, "core:app", core_app_manifest());
    insert_manifest(catalogue, "core:event", core_event_manifest());
    insert_manifest(catalogue, "core:image", core_image_manifest());
    insert_manifest(catalogue, "core:menu", core_menu_manifest());
    insert_manifest(catalogue, "core:path", core_path_manifest());
    insert_manifest(catalogue, "core:resources", core_resources_manifest());
    insert_manifest(catalogue, "core:tray", core_tray_manifest());
    insert_manifest(catalogue, "core:webview", core_webview_manifest());
    insert_manifest(catalogue, "core:window", core_window_manifest());
    insert_manifest(catalogue, "opener", opener_manifest());
    return catalogue;
}

}  // namespace veltrane
