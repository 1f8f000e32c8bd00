#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/page_bridge.hpp"
#include "src/context/permissions/authority.hpp"

namespace veltrane::platform {
namespace {

class PageBridge : public ::testing::Test {
  protected:
    nlohmann::json answer(std::string_view message) const {
        return nlohmann::json::parse(answer_bridge_message(endpoint, message));
    }
    nlohmann::json ask(std::string_view command, std::string_view page,
                       nlohmann::json args = nlohmann::json::object()) const {
        return answer(nlohmann::json{
            {"key", "launch-key"}, {"url", page}, {"command", command}, {"args", std::move(args)}}
                          .dump());
    }
    static nlohmann::json refused(std::string_view command) {
        return {{"ok", false},
                {"error", "Command " + std::string(command) + " not allowed by ACL"}};
    }

    const PermissionAuthority authority = build_permission_authority();
    const CommandGate gate{authority};
    const BridgeEndpoint endpoint{
        .gate = &gate,
        .command_handler = [](std::string_view command,
                              const nlohmann::json& args) -> std::expected<nlohmann::json, Error> {
            if (command == "echo") {
                return args;
            }
            return std::unexpected(Error{"command " + std::string(command) + " not found"});
        },
        .invoke_key = "launch-key",
        .window_label = "main",
        .webview_label = "main",
    };
};

TEST_F(PageBridge, RefusesEveryPageOfTheHostedAppAndFrameworkCommandsEverywhere) {
    const std::string hosted = "http://127.0.0.1:47811/dashboard";
    EXPECT_EQ(ask("plugin:opener|open_url", hosted, {{"url", "https://example.com/"}}),
              refused("plugin:opener|open_url"));
    EXPECT_EQ(ask("plugin:window|start_dragging", hosted), refused("plugin:window|start_dragging"));
    EXPECT_EQ(ask("echo", hosted), refused("echo"));
    EXPECT_EQ(ask("plugin:window|start_dragging", "veltrane://localhost/"),
              refused("plugin:window|start_dragging"));
    // Only the framework's own origin is local: other hosts, ports and schemes are remote.
    for (const char* page : {"veltrane://localhost.evil/", "veltrane://localhost:8080/",
                             "https://localhost/", "about:blank", "data:text/html,x"}) {
        EXPECT_EQ(ask("echo", page), refused("echo")) << page;
    }
}

TEST_F(PageBridge, LocalApplicationCommandsReachTheCommandHandler) {
    EXPECT_EQ(ask("echo", "veltrane://localhost/index.html", {{"n", 1}}),
              (nlohmann::json{{"ok", true}, {"value", {{"n", 1}}}}));
    EXPECT_EQ(ask("greet", "veltrane://localhost/"),
              (nlohmann::json{{"ok", false}, {"error", "command greet not found"}}));
}

TEST_F(PageBridge, TheChannelFetchPassesAndFindsNoData) {
    EXPECT_EQ(ask(channel_fetch_command, "http://127.0.0.1:47811/dashboard"),
              (nlohmann::json{{"ok", false}, {"error", "channel data not found"}}));
}

TEST_F(PageBridge, RejectsMalformedRequestsAndForeignKeys) {
    const nlohmann::json invalid = {{"ok", false}, {"error", "invalid bridge request"}};
    for (const char* message :
         {"", "not json", "[]", "{\"key\":\"launch-key\",\"url\":\"veltrane://localhost/\"}",
          "{\"key\":\"launch-key\",\"url\":\"veltrane://localhost/\",\"command\":7}",
          "{\"key\":\"launch-key\",\"url\":5,\"command\":\"echo\"}",
          "{\"key\":\"launch-key\",\"url\":\"veltrane://localhost/\",\"command\":\"\\ud800\"}"}) {
        EXPECT_EQ(answer(message), invalid) << message;
    }
    EXPECT_EQ(answer(R"({"key":"other","url":"veltrane://localhost/","command":"echo"})"),
              (nlohmann::json{{"ok", false}, {"error", "invalid invoke key"}}));
}

// A message of exactly `size` bytes: a local "echo" whose arguments are padded with blanks.
std::string echo_message_of_size(std::size_t size) {
    const std::string head =
        R"({"key":"launch-key","url":"veltrane://localhost/","command":"echo","args":{"n":1})";
    return head + std::string(size - head.size() - 1, ' ') + "}";
}

// Arguments that are `levels` arrays deep.
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string message_with_args(std::string_view command, std::string_view page,
                              std::string_view args) {
    return R"({"key":"launch-key","url":")" + std::string(page) + R"(","command":")" +
           std::string(command) + R"(","args":)" + std::string(args) + "}";
}

TEST_F(PageBridge, RefusesAMessageOverTheSizeLimitUnread) {
    const nlohmann::json too_large = {{"ok", false},
                                      {"error", "bridge request larger than 1048576 bytes"}};
    EXPECT_EQ(bridge_request_limit, 1048576u);
    EXPECT_EQ(answer(echo_message_of_size(bridge_request_limit)),
              (nlohmann::json{{"ok", true}, {"value", {{"n", 1}}}}));
    EXPECT_EQ(answer(echo_message_of_size(bridge_request_limit + 1)), too_large);
    // Over the limit nothing is read, not even whether the text is JSON at all.
    EXPECT_EQ(answer(std::string(bridge_request_limit + 1, '[')), too_large);
    EXPECT_EQ(answer(std::string(100 << 20, ' ')), too_large);
}

TEST_F(PageBridge, RefusesWithTheCheckTextHoweverDeepTheArgumentsOfARefusedCommand) {
    const std::string hosted = "http://127.0.0.1:47811/dashboard";
    for (const std::size_t levels : {129u, 100000u, 500000u}) {
        SCOPED_TRACE(levels);
        EXPECT_EQ(answer(message_with_args("plugin:opener|open_url", hosted, nested(levels))),
                  refused("plugin:opener|open_url"));
        EXPECT_EQ(answer(message_with_args("echo", hosted, nested(levels))), refused("echo"));
    }
}

TEST_F(PageBridge, BoundsTheNestingOfTheArgumentsOfACommandThatPasses) {
    const std::string local = "veltrane://localhost/";
    const nlohmann::json too_deep = {
        {"ok", false}, {"error", "bridge request arguments nested deeper than 128 levels"}};
    struct Case {
        std::string args;
        nlohmann::json expected;
    };
    const nlohmann::json deepest = nlohmann::json::parse(nested(bridge_nesting_limit));
    const Case cases[] = {
        {nested(bridge_nesting_limit), {{"ok", true}, {"value", deepest}}},
        {nested(bridge_nesting_limit + 1), too_deep},
        {"{\"a\":" + nested(bridge_nesting_limit) + "}", too_deep},
        {nested(100000), too_deep},
        // Deep members beside the arguments are skipped, not refused.
        {"[]," + std::string("\"other\":") + nested(100000),
         {{"ok", true}, {"value", nlohmann::json::array()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.substr(0, 40));
        EXPECT_EQ(answer(message_with_args("echo", local, c.args)), c.expected);
    }
    // The envelope's own members must be texts, however they nest.
    EXPECT_EQ(answer(R"({"key":"launch-key","url":"veltrane://localhost/","command":)" +
                     nested(100000) + "}"),
              (nlohmann::json{{"ok", false}, {"error", "invalid bridge request"}}));
}

TEST(PageBridgeScript, CarriesThePatternAndTheEventNames) {
    const std::string script = page_bridge_script("brownfield");
    EXPECT_NE(script.find("pattern: 'brownfield'"), std::string::npos);
    EXPECT_NE(script.find(bridge_request_event), std::string::npos);
    EXPECT_NE(script.find(bridge_answer_event), std::string::npos);
    EXPECT_EQ(script.find('@'), std::string::npos);
}

}  // namespace
}  // namespace veltrane::platform
