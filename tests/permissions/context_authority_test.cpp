#include <gtest/gtest.h>

#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"

namespace veltrane {
namespace {

TEST(ContextAuthority, TheContextCarriesTheCatalogueWithNoGrants) {
    AppContext built = build_app_context(embedded_asset_table());
    // The context is made on the start-up thread and handed over whole.
    AppContext context = std::move(built);
    const PermissionAuthority& authority = context.permission_authority;
    std::size_t permissions = 0;
    for (const auto& [key, manifest] : authority.catalogue) {
        permissions += manifest.permissions.size();
    }
    EXPECT_EQ(authority.catalogue.size(), 11u);
    EXPECT_EQ(permissions, 337u);
    EXPECT_FALSE(authority.has_app_acl);
    EXPECT_TRUE(authority.allowed_commands.empty());
    EXPECT_TRUE(authority.denied_commands.empty());
    EXPECT_TRUE(authority.command_scopes.empty());
    EXPECT_TRUE(authority.global_scopes.empty());
    EXPECT_TRUE(authority.command_scope_cache.empty());
    EXPECT_TRUE(authority.global_scope_cache.empty());
}

}  // namespace
}  // namespace veltrane
