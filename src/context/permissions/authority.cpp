#include "src/context/permissions/authority.hpp"

#include <string>
#include <utility>

#include "platform/fatal.hpp"
#include "src/context/permissions/catalogue.hpp"

namespace veltrane {

void missing_command_scope(std::uint64_t key) {
    platform::fatal_stop("missing command scope for key " + std::to_string(key));
}

PermissionAuthority make_permission_authority(PermissionCatalogue catalogue,
                                              ResolvedPermissions resolved) {
    std::map<std::uint64_t, StateStore> command_scope_cache;
    for (const auto& [key, scope] : resolved.command_scopes) {
        command_scope_cache.try_emplace(key);
    }
    return PermissionAuthority{
        .catalogue = std::move(catalogue),
        .allowed_commands = std::move(resolved.allowed_commands),
        .denied_commands = std::move(resolved.denied_commands),
        .command_scopes = std::move(resolved.command_scopes),
        .global_scopes = std::move(resolved.global_scopes),
        .command_scope_cache = std::move(command_scope_cache),
        .global_scope_cache = StateStore{},
        .has_app_acl = resolved.has_app_acl,
    };
}

PermissionAuthority build_permission_authority() {
    return make_permission_authority(build_permission_catalogue(), ResolvedPermissions{});
}

}  // namespace veltrane
