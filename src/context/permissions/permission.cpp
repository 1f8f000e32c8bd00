#include "src/context/permissions/permission.hpp"

#include <utility>

namespace veltrane {

namespace {

template <class Map, class Value>
std::optional<Value> replace_entry(Map& map, std::string key, Value value) {
    auto [entry, inserted] = map.try_emplace(std::move(key), std::move(value));
    if (inserted) {
        return std::nullopt;
    }
    std::optional<Value> displaced = std::move(entry->second);
    entry->second = std::move(value);
    return displaced;
}

}  // namespace

std::optional<Permission> insert_permission(PermissionManifest& manifest, Permission permission) {
    std::string key = permission.identifier;
    return replace_entry(manifest.permissions, std::move(key), std::move(permission));
}

std::optional<PermissionManifest> insert_manifest(PermissionCatalogue& catalogue, std::string key,
                                                  PermissionManifest manifest) {
    return replace_entry(catalogue, std::move(key), std::move(manifest));
}

}  // namespace veltrane
