#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue_fixture.hpp"
#include "src/context/permissions/catalogue.hpp"
#include "src/context/permissions/manifest_builder.hpp"

namespace veltrane {
namespace {

using nlohmann::json;

// The catalogue in the fixture's form: manifests and permissions as arrays in iteration order,
// and a field that a record leaves absent as no key at all, so that absent and empty differ.
json permission_json(const Permission& p) {
    json out = {{"identifier", p.identifier},
                {"commands_allow", p.commands_allow},
                {"commands_deny", p.commands_deny}};
    if (p.description) {
        out["description"] = *p.description;
    }
    if (p.scope_allow) {
        out["scope_allow"] = *p.scope_allow;
    }
    if (p.scope_deny) {
        out["scope_deny"] = *p.scope_deny;
    }
    if (p.platforms) {
        out["platforms"] = *p.platforms;
    }
    if (p.version) {
        out["version"] = *p.version;
    }
    return out;
}

json set_json(const PermissionSet& set) {
    return {{"identifier", set.identifier},
            {"description", set.description},
            {"permissions", set.permissions}};
}

// The commands that a manifest's permissions name, in byte order.
std::vector<std::string> commands_of(const PermissionManifest& m) {
    std::vector<std::string> commands;
    for (const auto& [identifier, p] : m.permissions) {
        commands.insert(commands.end(), p.commands_allow.begin(), p.commands_allow.end());
    }
    std::sort(commands.begin(), commands.end(), ByteOrder{});
    return commands;
}

json manifest_json(const std::string& key, const PermissionManifest& m) {
    json out = {{"key", key}, {"commands", commands_of(m)}};
    if (m.default_set) {
        out["default_set"] = set_json(*m.default_set);
    }
    out["permission_sets"] = json::object();
    for (const auto& [identifier, set] : m.permission_sets) {
        out["permission_sets"][identifier] = set_json(set);
    }
    if (m.global_scope_schema) {
        out["global_scope_schema"] = *m.global_scope_schema;
    }
    out["permissions"] = json::array();
    for (const auto& [identifier, p] : m.permissions) {
        out["permissions"].push_back(permission_json(p));
    }
    return out;
}

class Catalogue : public ::testing::Test {
  protected:
    static const PermissionCatalogue& catalogue() {
        static const PermissionCatalogue built = build_permission_catalogue();
        return built;
    }
    static const PermissionManifest& manifest(const std::string& key) {
        return catalogue().at(key);
    }

    static std::vector<std::string> identifiers(const PermissionManifest& m) {
        std::vector<std::string> names;
        for (const auto& [identifier, permission] : m.permissions) {
            names.push_back(identifier);
        }
        return names;
    }
};

// Every manifest, permission, command and default-set member, compared whole with the list
// written out apart from the code: a renamed command or two swapped members show up here.
TEST_F(Catalogue, IsExactlyTheWrittenOutList) {
    const json expected = json::parse(catalogue_fixture_json);
    json built = json::array();
    for (const auto& [key, m] : catalogue()) {
        built.push_back(manifest_json(key, m));
    }
    std::vector<std::string> expected_keys;
    std::vector<std::string> built_keys;
    for (const json& m : expected) {
        expected_keys.push_back(m.at("key"));
    }
    for (const json& m : built) {
        built_keys.push_back(m.at("key"));
    }
    ASSERT_EQ(built_keys, expected_keys);
    // Field by field first, for a readable failure; then the whole.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& want = expected[i];
        const json& got = built[i];
        SCOPED_TRACE(want.at("key").get<std::string>());
        EXPECT_EQ(got.at("commands"), want.at("commands"));
        EXPECT_EQ(got.value("default_set", json()), want.value("default_set", json()));
        EXPECT_EQ(got.at("permission_sets"), want.at("permission_sets"));
        EXPECT_EQ(got.contains("global_scope_schema"), want.contains("global_scope_schema"));
        const json& got_permissions = got.at("permissions");
        const json& want_permissions = want.at("permissions");
        ASSERT_EQ(got_permissions.size(), want_permissions.size());
        for (std::size_t j = 0; j < want_permissions.size(); ++j) {
            EXPECT_EQ(got_permissions[j], want_permissions[j]) << "permission " << j;
        }
    }
    EXPECT_EQ(built, expected);
}

TEST_F(Catalogue, HoldsTheElevenKeysInByteOrderWithTheirCounts) {
    struct Entry {
        std::string key;
        std::size_t permissions;
        std::size_t default_members;
    };
    const std::vector<Entry> expected = {
        {"core", 0, 9},           {"core:app", 32, 8},   {"core:event", 8, 4},
        {"core:image", 10, 5},    {"core:menu", 44, 22}, {"core:path", 16, 8},
        {"core:resources", 2, 1}, {"core:tray", 24, 12}, {"core:webview", 36, 4},
        {"core:window", 158, 28}, {"opener", 7, 3},
    };
    ASSERT_EQ(catalogue().size(), expected.size());
    std::size_t total = 0;
    auto entry = catalogue().begin();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(entry->first, e.key);
        const PermissionManifest& m = entry->second;
        EXPECT_EQ(m.permissions.size(), e.permissions);
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->identifier, "default");
        EXPECT_EQ(m.default_set->description, "");
        EXPECT_EQ(m.default_set->permissions.size(), e.default_members);
        EXPECT_TRUE(m.permission_sets.empty());
        EXPECT_FALSE(m.global_scope_schema.has_value());
        total += m.permissions.size();
        ++entry;
    }
    EXPECT_EQ(total, 337u);
}

// Every record but the opener's scope permission names one command, on the side its prefix
// says, and sets nothing else; its identifier spells the command with hyphens.
TEST_F(Catalogue, EveryPermissionFollowsTheBuildingRule) {
    for (const auto& [key, m] : catalogue()) {
        std::size_t allows = 0;
        for (const auto& [identifier, p] : m.permissions) {
            SCOPED_TRACE(key + " " + identifier);
            EXPECT_EQ(p.identifier, identifier);
            EXPECT_FALSE(p.description.has_value());
            EXPECT_FALSE(p.scope_deny.has_value());
            EXPECT_FALSE(p.platforms.has_value());
            EXPECT_FALSE(p.version.has_value());
            EXPECT_EQ(identifier.find('_'), std::string::npos);
            if (identifier == "allow-default-urls") {
                continue;
            }
            EXPECT_FALSE(p.scope_allow.has_value());
            const bool allow = identifier.starts_with("allow-");
            allows += allow;
            const auto& named = allow ? p.commands_allow : p.commands_deny;
            const auto& other = allow ? p.commands_deny : p.commands_allow;
            ASSERT_EQ(named.size(), 1u);
            EXPECT_TRUE(other.empty());
            EXPECT_EQ(identifier, (allow ? "allow-" : "deny-") + permission_suffix(named[0]));
        }
        const std::size_t pairs = m.permissions.size() - (key == "opener" ? 1 : 0);
        EXPECT_EQ(allows * 2, pairs) << key;
    }
}

TEST_F(Catalogue, PermissionsIterateInByteOrder) {
    struct Case {
        std::string key;
        std::string first;
        std::string last;
        std::vector<std::pair<std::string, std::string>> before;
    };
    const Case cases[] = {
        {"core:app", "allow-app-hide", "deny-version", {{"allow-version", "deny-app-hide"}}},
        {"core:event", "allow-emit", "deny-unlisten", {}},
        {"core:image", "allow-from-bytes", "deny-size", {}},
        {"core:menu",
         "allow-append",
         "deny-text",
         {{"allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"},
          {"allow-set-text", "allow-text"}}},
        {"core:path",
         "allow-basename",
         "deny-resolve-directory",
         {{"allow-resolve", "allow-resolve-directory"}}},
        {"core:resources", "allow-close", "deny-close", {}},
        {"core:tray",
         "allow-get-by-id",
         "deny-set-visible",
         {{"allow-set-icon", "allow-set-icon-as-template"}}},
        {"core:webview", "allow-clear-all-browsing-data", "deny-webview-size", {}},
        {"core:window",
         "allow-activity-name",
         "deny-unminimize",
         {{"allow-set-icon", "allow-set-ignore-cursor-events"}}},
        {"opener",
         "allow-default-urls",
         "deny-reveal-item-in-dir",
         {{"allow-default-urls", "allow-open-path"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto names = identifiers(manifest(c.key));
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
        // All "allow-" records come before all "deny-" records.
        const auto first_deny = std::find_if(names.begin(), names.end(), [](const std::string& n) {
            return n.starts_with("deny-");
        });
        EXPECT_TRUE(std::all_of(first_deny, names.end(),
                                [](const std::string& n) { return n.starts_with("deny-"); }));
        for (const auto& [earlier, later] : c.before) {
            EXPECT_LT(std::find(names.begin(), names.end(), earlier),
                      std::find(names.begin(), names.end(), later))
                << earlier << " before " << later;
        }
    }
    EXPECT_EQ(identifiers(manifest("opener")),
              (std::vector<std::string>{"allow-default-urls", "allow-open-path", "allow-open-url",
                                        "allow-reveal-item-in-dir", "deny-open-path",
                                        "deny-open-url", "deny-reveal-item-in-dir"}));
}

TEST_F(Catalogue, DefaultSetsKeepTheirStoredOrder) {
    using Members = std::vector<std::string>;
    struct Case {
        std::string key;
        Members members;
    };
    const Case cases[] = {
        {"core",
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
          "core:tray:default"}},
        {"core:app",
         {"allow-version", "allow-name", "allow-framework-version", "allow-identifier",
          "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
          "allow-supports-multiple-windows"}},
        {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:image",
         {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
        {"core:path",
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
          "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"allow-close"}},
        {"core:webview",
         {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
          "allow-internal-toggle-devtools"}},
        {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manifest(c.key).default_set->permissions, c.members) << c.key;
    }

    // The longer sets: their ends and the members the catalogue's readers rely on.
    const Members& menu = manifest("core:menu").default_set->permissions;
    EXPECT_EQ(menu.front(), "allow-new");
    EXPECT_EQ(menu.back(), "allow-set-icon");
    const Members& tray = manifest("core:tray").default_set->permissions;
    EXPECT_EQ(Members(tray.begin(), tray.begin() + 2), (Members{"allow-new", "allow-get-by-id"}));
    EXPECT_EQ(tray.back(), "allow-set-show-menu-on-left-click");
    const Members& window = manifest("core:window").default_set->permissions;
    EXPECT_EQ(window.front(), "allow-get-all-windows");
    EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
    EXPECT_EQ(std::count(window.begin(), window.end(), "allow-start-dragging"), 0);
    EXPECT_EQ(std::count_if(window.begin(), window.end(),
                            [](const std::string& m) { return m.starts_with("allow-set-"); }),
              0);

    // Every member of a plugin's default set is one of its own allow permissions (or, in the
    // umbrella, another manifest's default set).
    for (const auto& [key, m] : catalogue()) {
        for (const std::string& member : m.default_set->permissions) {
            if (key == "core") {
                const std::string target = member.substr(0, member.rfind(':'));
                EXPECT_TRUE(catalogue().contains(target)) << member;
            } else {
                EXPECT_TRUE(m.permissions.contains(member)) << key << " " << member;
                EXPECT_TRUE(member.starts_with("allow-")) << key << " " << member;
            }
        }
    }
}

TEST_F(Catalogue, LooksUpPermissionsByHyphenatedIdentifier) {
    struct Case {
        std::string key;
        std::string identifier;
        std::vector<std::string> allow;
        std::vector<std::string> deny;
    };
    const Case cases[] = {
        {"core:event", "allow-emit-to", {"emit_to"}, {}},
        {"core:event", "deny-emit-to", {}, {"emit_to"}},
        {"core:app", "allow-framework-version", {"framework_version"}, {}},
        {"core:app", "deny-fetch-data-store-identifiers", {}, {"fetch_data_store_identifiers"}},
        {"core:menu", "allow-set-as-windows-menu-for-nsapp", {"set_as_windows_menu_for_nsapp"}, {}},
        {"core:tray", "allow-set-icon-with-as-template", {"set_icon_with_as_template"}, {}},
        {"core:tray", "deny-set-icon-with-as-template", {}, {"set_icon_with_as_template"}},
        {"core:webview", "allow-webview-close", {"webview_close"}, {}},
        {"core:window", "allow-set-icon", {"set_icon"}, {}},
        {"core:window", "deny-set-icon", {}, {"set_icon"}},
        {"core:window", "allow-internal-toggle-maximize", {"internal_toggle_maximize"}, {}},
        {"core:window", "deny-toggle-maximize", {}, {"toggle_maximize"}},
        {"opener", "deny-open-path", {}, {"open_path"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + c.identifier);
        const auto& permissions = manifest(c.key).permissions;
        auto found = permissions.find(c.identifier);
        ASSERT_NE(found, permissions.end());
        EXPECT_EQ(found->second.commands_allow, c.allow);
        EXPECT_EQ(found->second.commands_deny, c.deny);
    }
    for (const auto& [key, identifier] : std::vector<std::pair<std::string, std::string>>{
             {"core:event", "allow-emit_to"},
             {"core:window", "allow-set_icon"},
             {"core:webview", "allow-close"},
             {"core:app", "allow-framework_version"}}) {
        EXPECT_FALSE(manifest(key).permissions.contains(identifier)) << key << " " << identifier;
    }
    EXPECT_FALSE(catalogue().contains("single-instance"));
    EXPECT_FALSE(catalogue().contains("core:opener"));
}

TEST_F(Catalogue, DefaultUrlsCarriesItsFourScopeObjects) {
    const Permission& p = manifest("opener").permissions.at("allow-default-urls");
    EXPECT_TRUE(p.commands_allow.empty());
    EXPECT_TRUE(p.commands_deny.empty());
    EXPECT_FALSE(p.description.has_value());
    EXPECT_FALSE(p.scope_deny.has_value());
    ASSERT_TRUE(p.scope_allow.has_value());
    const std::vector<nlohmann::json> expected = {
        {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
    EXPECT_EQ(*p.scope_allow, expected);
    for (const nlohmann::json& entry : *p.scope_allow) {
        ASSERT_TRUE(entry.is_object());
        EXPECT_EQ(entry.size(), 1u);
        EXPECT_TRUE(entry.at("url").is_string());
    }
    // Absent is not empty: the other permissions carry no scope list at all.
    EXPECT_EQ(manifest("opener").permissions.at("allow-open-url").scope_allow, std::nullopt);
}

TEST(PermissionInsert, ReplacesAndHandsBackTheEarlierRecord) {
    PermissionManifest m;
    EXPECT_FALSE(insert_permission(m, allow_permission("open_url")).has_value());
    Permission later = allow_permission("open_url");
    later.description = "later";
    auto displaced = insert_permission(m, later);
    ASSERT_TRUE(displaced.has_value());
    EXPECT_FALSE(displaced->description.has_value());
    ASSERT_EQ(m.permissions.size(), 1u);
    EXPECT_EQ(m.permissions.at("allow-open-url"), later);

    PermissionCatalogue catalogue;
    EXPECT_FALSE(insert_manifest(catalogue, "opener", PermissionManifest{}).has_value());
    auto replaced = insert_manifest(catalogue, "opener", std::move(m));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(replaced->permissions.empty());
    EXPECT_EQ(catalogue.at("opener").permissions.size(), 1u);
}

TEST(ByteOrder, ComparesUnsignedBytesWithPrefixesFirst) {
    const ByteOrder less;
    EXPECT_TRUE(less("allow-x", "deny-x"));
    EXPECT_TRUE(less("core", "core:app"));
    EXPECT_TRUE(less("core:window", "opener"));
    EXPECT_TRUE(less("allow-set-icon", "allow-set-icon-as-template"));
    EXPECT_TRUE(less("allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"));
    EXPECT_TRUE(less("z", "\xc3\xa9"));  // a byte above 0x7f sorts after ASCII
    EXPECT_TRUE(less("", "a"));
    EXPECT_FALSE(less("a", "a"));
}

}  // namespace
}  // namespace veltrane
