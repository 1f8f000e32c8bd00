#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_check.hpp"
#include "src/context/permissions/authority.hpp"

namespace veltrane::platform {
namespace {

RequestContext remote(std::string_view address) {
    auto url = url::Url::parse(address);
    EXPECT_TRUE(url.has_value()) << address;
    return RemoteRequest{*url};
}

ExecutionContext remote_entry(std::string_view pattern) {
    auto parsed = UrlPattern::parse(pattern);
    EXPECT_TRUE(parsed.has_value()) << pattern;
    return RemoteContext{*parsed};
}

std::vector<GlobPattern> globs(std::initializer_list<const char*> patterns) {
    std::vector<GlobPattern> result;
    for (const char* p : patterns) {
        result.emplace_back(p);
    }
    return result;
}

CommandRequest request(std::string_view command, RequestContext context,
                       std::string_view window = "main", std::string_view webview = "main") {
    return CommandRequest{command, std::move(context), window, webview};
}

std::string refusal(const std::expected<CommandRoute, Error>& result) {
    return result ? std::string("(passed)") : result.error().description;
}

const PermissionAuthority& program_authority() {
    static const PermissionAuthority authority = build_permission_authority();
    return authority;
}

// Every command that the catalogue names, as a page sends it.
std::vector<std::string> catalogue_commands() {
    std::vector<std::string> commands;
    for (const auto& [key, manifest] : program_authority().catalogue) {
        const std::string plugin = key.starts_with("core:") ? key.substr(5) : key;
        for (const auto& [identifier, permission] : manifest.permissions) {
            for (const std::string& command : permission.commands_allow) {
                commands.push_back("plugin:" + plugin + "|" + command);
            }
        }
    }
    return commands;
}

TEST(CommandCheck, TheProgramRefusesEveryCatalogueCommandEverywhere) {
    const auto commands = catalogue_commands();
    EXPECT_EQ(commands.size(), 168u);  // one allow permission per command
    for (const std::string& command : commands) {
        for (const RequestContext& context :
             {RequestContext{LocalRequest{}}, remote("http://127.0.0.1:47811/dashboard")}) {
            EXPECT_EQ(refusal(check_command(program_authority(), request(command, context))),
                      "Command " + command + " not allowed by ACL");
        }
    }
}

TEST(CommandCheck, ApplicationCommandsPassOnlyFromTheLocalOrigin) {
    auto local = check_command(program_authority(), request("greet", LocalRequest{}));
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(std::get<ApplicationRoute>(*local).command, "greet");
    EXPECT_EQ(refusal(check_command(program_authority(),
                                    request("greet", remote("https://app.example.com/")))),
              "Command greet not allowed by ACL");
}

TEST(CommandCheck, TheChannelFetchAlwaysPasses) {
    ResolvedPermissions tables;
    tables.has_app_acl = true;
    tables.denied_commands[std::string(channel_fetch_command)].push_back(
        ResolvedCommand{.context = remote_entry("*://*"), .windows = globs({"*"})});
    const PermissionAuthority denying = make_permission_authority({}, std::move(tables));
    for (const PermissionAuthority* authority : {&program_authority(), &denying}) {
        for (const RequestContext& context :
             {RequestContext{LocalRequest{}}, remote("https://elsewhere.example/")}) {
            auto result = check_command(*authority, request(channel_fetch_command, context));
            ASSERT_TRUE(result.has_value());
            EXPECT_TRUE(std::holds_alternative<ChannelFetchRoute>(*result));
        }
    }
}

// Tables with grants, so that the check itself is exercised and not only its empty case.
class GrantedTables : public ::testing::Test {
  protected:
    static PermissionAuthority make() {
        ResolvedPermissions tables;
        auto& allowed = tables.allowed_commands;
        auto& denied = tables.denied_commands;
        // Allowed for local pages in any window, but denied to them as well: deny wins.
        allowed["plugin:window|close"].push_back(
            ResolvedCommand{.context = LocalContext{}, .windows = globs({"*"})});
        denied["plugin:window|close"].push_back(ResolvedCommand{.context = LocalContext{}});
        // Denied only on one remote site; the deny ignores labels.
        allowed["plugin:opener|open_url"].push_back(
            ResolvedCommand{.context = remote_entry("https://*.example.com/*"),
                            .windows = globs({"main"}),
                            .scope_key = 3});
        allowed["plugin:opener|open_url"].push_back(ResolvedCommand{
            .context = LocalContext{}, .webviews = globs({"embedded-*"}), .scope_key = 4});
        denied["plugin:opener|open_url"].push_back(
            ResolvedCommand{.context = remote_entry("https://bad.example.com/*")});
        tables.command_scopes[3] = {};
        tables.command_scopes[4] = {};
        return make_permission_authority({}, std::move(tables));
    }
    const PermissionAuthority authority = make();
};

TEST_F(GrantedTables, DenyBeatsAllow) {
    EXPECT_EQ(refusal(check_command(authority, request("plugin:window|close", LocalRequest{}))),
              "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(refusal(check_command(
                  authority, request("plugin:opener|open_url", remote("https://bad.example.com/x"),
                                     "elsewhere", "elsewhere"))),
              "Command plugin:opener|open_url not allowed by ACL");
}

TEST_F(GrantedTables, MatchesContextAndLabels) {
    struct Case {
        RequestContext context;
        std::string window;
        std::string webview;
        std::vector<std::uint64_t> scope_keys;  // empty: refused
    };
    const Case cases[] = {
        {remote("https://app.example.com/dashboard"), "main", "other", {3}},
        {remote("https://app.example.com/dashboard"), "settings", "other", {}},
        {remote("https://example.org/"), "main", "main", {}},
        {remote("http://app.example.com/"), "main", "main", {}},
        {LocalRequest{}, "main", "embedded-1", {4}},
        {LocalRequest{}, "main", "main", {}},  // the local grant names web views only
        {remote("https://app.example.com/"), "other", "embedded-1", {}},
    };
    for (const auto& c : cases) {
        auto result = check_command(
            authority, request("plugin:opener|open_url", c.context, c.window, c.webview));
        SCOPED_TRACE(c.window + "/" + c.webview);
        if (c.scope_keys.empty()) {
            EXPECT_EQ(refusal(result), "Command plugin:opener|open_url not allowed by ACL");
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().description;
        const auto& route = std::get<PluginRoute>(*result);
        EXPECT_EQ(route.plugin, "opener");
        EXPECT_EQ(route.command, "open_url");
        EXPECT_EQ(route.scope_keys, c.scope_keys);
    }
}

TEST(CommandCheck, WithAnApplicationAclLocalCommandsNeedAGrant) {
    ResolvedPermissions tables;
    tables.has_app_acl = true;
    tables.allowed_commands["greet"].push_back(
        ResolvedCommand{.context = LocalContext{}, .windows = globs({"main"})});
    const PermissionAuthority authority = make_permission_authority({}, std::move(tables));
    auto granted = check_command(authority, request("greet", LocalRequest{}));
    ASSERT_TRUE(granted.has_value());
    EXPECT_EQ(std::get<ApplicationRoute>(*granted).command, "greet");
    EXPECT_EQ(refusal(check_command(authority, request("farewell", LocalRequest{}))),
              "Command farewell not allowed by ACL");
    EXPECT_EQ(refusal(check_command(authority, request("greet", LocalRequest{}, "other", "other"))),
              "Command greet not allowed by ACL");
}

// The gate's lock, shared with the test so that it can hold it from outside, and telling when
// a check has come to wait for it.
struct WatchedLock {
    static inline std::mutex shared;
    static inline std::atomic<int> waiting{0};

    void lock() {
        ++waiting;
        shared.lock();
    }
    void unlock() { shared.unlock(); }
};

// Whoever holds the lock may change the tables: a check that starts meanwhile waits for the
// lock and then reads what its holder left, never a table in the middle of a change.
TEST(CommandGate, ChecksUnderItsLock) {
    const CommandGate gate(program_authority());
    EXPECT_EQ(refusal(gate.check(request("plugin:window|start_dragging", LocalRequest{}))),
              "Command plugin:window|start_dragging not allowed by ACL");

    PermissionAuthority authority = build_permission_authority();
    const BasicCommandGate<WatchedLock> watched(authority);
    WatchedLock::waiting = 0;
    std::unique_lock holder(WatchedLock::shared);
    std::atomic<bool> done{false};
    std::expected<CommandRoute, Error> result = std::unexpected(Error{"(not run)"});
    std::thread checker([&] {
        result = watched.check(request("plugin:opener|open_url", LocalRequest{}));
        done = true;
    });
    while (WatchedLock::waiting == 0 && !done) {
        std::this_thread::yield();
    }
    if (done) {
        holder.unlock();
        checker.join();
        FAIL() << "the check ran without waiting for the gate's lock";
    }
    authority.allowed_commands["plugin:opener|open_url"].push_back(
        ResolvedCommand{.context = LocalContext{}, .windows = globs({"main"})});
    holder.unlock();
    checker.join();
    EXPECT_TRUE(result.has_value()) << refusal(result);
}

}  // namespace
}  // namespace veltrane::platform
