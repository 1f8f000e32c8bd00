#include "src/context/permissions/manifest_builder.hpp"

#include <algorithm>

namespace veltrane {

std::string permission_suffix(std::string_view command) {
    std::string suffix(command);
    std::replace(suffix.begin(), suffix.end(), '_', '-');
    return suffix;
}

Permission allow_permission(std::string_view command) {
    return Permission{.identifier = "allow-" + permission_suffix(command),
                      .commands_allow = {std::string(command)}};
}

Permission deny_permission(std::string_view command) {
    return Permission{.identifier = "deny-" + permission_suffix(command),
                      .commands_deny = {std::string(command)}};
}

PermissionSet default_permission_set(std::initializer_list<std::string_view> members) {
    PermissionSet set{.identifier = "default", .description = ""};
    for (std::string_view member : members) {
        set.permissions.emplace_back(member);
    }
    return set;
}

PermissionManifest build_plugin_manifest(std::initializer_list<std::string_view> commands,
                                         std::initializer_list<std::string_view> default_members) {
    PermissionManifest manifest;
    manifest.default_set = default_permission_set(default_members);
    for (std::string_view command : commands) {
        insert_permission(manifest, allow_permission(command));
    }
    for (std::string_view command : commands) {
        insert_permission(manifest, deny_permission(command));
    }
    return manifest;
}

}  // namespace veltrane
