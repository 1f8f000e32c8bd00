#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "src/context/permissions/permission.hpp"

namespace veltrane {

// The building rule of the plugin manifests: every command c gets "allow-c'" allowing it and
// "deny-c'" denying it, c' being c with each "_" written as "-"; both carry nothing else.
std::string permission_suffix(std::string_view command);
Permission allow_permission(std::string_view command);
Permission deny_permission(std::string_view command);

// The set "default" with an empty description and its members in the order given.
PermissionSet default_permission_set(std::initializer_list<std::string_view> members);

// A plugin's manifest: its default set, the allow and deny permission of each command (all
// "allow-" records before all "deny-" records), no further sets and no global scope schema.
PermissionManifest build_plugin_manifest(std::initializer_list<std::string_view> commands,
                                         std::initializer_list<std::string_view> default_members);

// The catalogue's entries, one function per plugin.
PermissionManifest core_manifest();
PermissionManifest core_app_manifest();
PermissionManifest core_event_manifest();
PermissionManifest core_image_manifest();
PermissionManifest core_menu_manifest();
PermissionManifest core_path_manifest();
PermissionManifest core_resources_manifest();
PermissionManifest core_tray_manifest();
PermissionManifest core_webview_manifest();
PermissionManifest core_window_manifest();
PermissionManifest opener_manifest();

}  // namespace veltrane
