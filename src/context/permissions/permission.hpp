#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/context/permissions/byte_order.hpp"

namespace veltrane {

// One grantable unit: the commands it allows or denies and the scope entries it carries.
// Absent and empty are distinct: an absent scope list is not an empty one.
struct Permission {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
    std::optional<std::vector<std::uint8_t>> platforms;
    std::optional<std::uint64_t> version;

    friend bool operator==(const Permission&, const Permission&) = default;
};

// A named group of permissions. Members keep their stored order; a member with a colon
// ("core:path:default") names an entry of another manifest.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;

    friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

// Everything one plugin offers a page.
struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    TextMap<Permission> permissions;
    TextMap<PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

// The manifests by plugin key: "core:" and the plugin name for the framework's own plugins,
// the bare plugin name for others.
using PermissionCatalogue = TextMap<PermissionManifest>;

// Stores the permission under its identifier and hands back the record it displaced, if any.
std::optional<Permission> insert_permission(PermissionManifest& manifest, Permission permission);
// Stores the manifest under its key and hands back the manifest it displaced, if any.
std::optional<PermissionManifest> insert_manifest(PermissionCatalogue& catalogue, std::string key,
                                                  PermissionManifest manifest);

}  // namespace veltrane
