#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "src/context/permissions/authority.hpp"

namespace veltrane {
namespace {

// A plugin's scope entry type: an address pattern from {"url": "..."}.
struct UrlEntry {
    std::string url;
    inline static std::atomic<int> reads = 0;

    static std::expected<UrlEntry, std::string> from_scope_entry(const nlohmann::json& value) {
        ++reads;
        if (!value.is_object() || !value.contains("url") || !value["url"].is_string()) {
            return std::unexpected("scope entry without a \"url\" text: " + value.dump());
        }
        return UrlEntry{value["url"].get<std::string>()};
    }
};

ResolvedPermissions tables_with_scopes() {
    ResolvedPermissions resolved;
    resolved.command_scopes[7] = ResolvedScope{.allow = {{{"url", "https://*"}}},
                                               .deny = {{{"url", "https://evil.test/*"}}}};
    resolved.command_scopes[9] = ResolvedScope{.allow = {{{"path", "/tmp"}}}};
    resolved.global_scopes["opener"] = ResolvedScope{.allow = {{{"url", "mailto:*"}}}};
    return resolved;
}

TEST(Authority, TheProgramsAuthorityHasTheCatalogueAndNoGrants) {
    const PermissionAuthority authority = build_permission_authority();
    EXPECT_EQ(authority.catalogue.size(), 11u);
    EXPECT_FALSE(authority.has_app_acl);
    EXPECT_TRUE(authority.allowed_commands.empty());
    EXPECT_TRUE(authority.denied_commands.empty());
    EXPECT_TRUE(authority.command_scopes.empty());
    EXPECT_TRUE(authority.global_scopes.empty());
    EXPECT_TRUE(authority.command_scope_cache.empty());
    EXPECT_TRUE(authority.global_scope_cache.empty());
}

TEST(Authority, HoldsOneEmptyCachePerCommandScope) {
    const PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    ASSERT_EQ(authority.command_scope_cache.size(), 2u);
    EXPECT_TRUE(authority.command_scope_cache.contains(7));
    EXPECT_TRUE(authority.command_scope_cache.contains(9));
    for (const auto& [key, store] : authority.command_scope_cache) {
        EXPECT_TRUE(store.empty()) << key;
    }
}

TEST(Authority, ReadsACommandScopeOnceAndCachesIt) {
    const PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    UrlEntry::reads = 0;
    const auto& first = authority.command_scope<UrlEntry>(7);
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_EQ(first->allow.size(), 1u);
    EXPECT_EQ(first->allow[0].url, "https://*");
    ASSERT_EQ(first->deny.size(), 1u);
    EXPECT_EQ(first->deny[0].url, "https://evil.test/*");
    EXPECT_EQ(&authority.command_scope<UrlEntry>(7), &first);
    EXPECT_EQ(UrlEntry::reads, 2);
    EXPECT_FALSE(authority.command_scope_cache.at(7).empty());
    EXPECT_TRUE(authority.command_scope_cache.at(9).empty());

    // An entry that does not fit the plugin's type is reported, not dropped.
    const auto& unreadable = authority.command_scope<UrlEntry>(9);
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error(), "scope entry without a \"url\" text: {\"path\":\"/tmp\"}");
}

TEST(Authority, ReadsGlobalScopesPerPlugin) {
    const PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    const auto& opener = authority.global_scope<UrlEntry>("opener");
    ASSERT_TRUE(opener.has_value());
    ASSERT_EQ(opener->allow.size(), 1u);
    EXPECT_EQ(opener->allow[0].url, "mailto:*");
    EXPECT_EQ(&authority.global_scope<UrlEntry>("opener"), &opener);
    // A plugin without a global scope has an empty one, kept apart from other plugins'.
    const auto& other = authority.global_scope<UrlEntry>("shell");
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->allow.empty());
    EXPECT_TRUE(other->deny.empty());
}

TEST(Authority, ConcurrentFirstReadsAgreeOnOneValue) {
    const PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    std::vector<const ScopeReading<UrlEntry>*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = &authority.command_scope<UrlEntry>(7); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto* reading : seen) {
        EXPECT_EQ(reading, seen.front());
    }
}

TEST(AuthorityDeathTest, AMissingCommandScopeIsFatal) {
    const PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    EXPECT_EXIT(authority.command_scope<UrlEntry>(8), ::testing::ExitedWithCode(101),
                "^missing command scope for key 8\n$");
}

TEST(Authority, MovesWithItsCaches) {
    PermissionAuthority authority = make_permission_authority({}, tables_with_scopes());
    ASSERT_TRUE(authority.command_scope<UrlEntry>(7).has_value());
    const PermissionAuthority moved = std::move(authority);
    EXPECT_FALSE(moved.command_scope_cache.at(7).empty());
    EXPECT_EQ(moved.command_scope<UrlEntry>(7)->allow[0].url, "https://*");
}

}  // namespace
}  // namespace veltrane
