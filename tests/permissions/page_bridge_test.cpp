#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/page_bridge.hpp"
#include "src/context/permissions/authority.hpp"

namespace veltrane::platform {
namespace {

class PageBridge : public ::testing::Test {
  protected:
    // A request of exactly `size` bytes with its ticket: a local "echo" whose arguments are
    // padded with blanks.
    std::string echo_message_of_size(std::size_t size) {
        const std::string head = ticketed(
            R"({"key":"launch-key","url":"veltrane://localhost/","command":"echo","args":{"n":1})");
        return head + std::string(size - head.size() - 1, ' ') + "}";
    }
    nlohmann::json answer(std::string_view message) {
        return nlohmann::json::parse(answer_bridge_message(endpoint, budget, message));
    }
    // The message with a ticket of room for it as its first member, as the relay sends it.
    std::string ticketed(std::string_view message) {
        const auto ticket = budget.reserve(2 * message.size(), BridgeBudget::Clock::now());
        EXPECT_TRUE(ticket);
        return R"({"ticket":)" + std::to_string(ticket.value_or(0)) + "," +
               std::string(message.substr(1));
    }
    nlohmann::json ask(std::string_view command, std::string_view page,
                       nlohmann::json args = nlohmann::json::object()) {
        return answer(ticketed(nlohmann::json{
            {"key", "launch-key"}, {"url", page}, {"command", command}, {"args", std::move(args)}}
                                   .dump()));
    }
    static nlohmann::json refused(std::string_view command) {
        return {{"ok", false},
                {"error", "Command " + std::string(command) + " not allowed by ACL"}};
    }

    BridgeBudget budget;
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

TEST_F(PageBridge, RejectsMalformedRequests) {
    const nlohmann::json invalid = {{"ok", false}, {"error", "invalid bridge request"}};
    for (const char* message : {"", "not json", "[]"}) {
        EXPECT_EQ(answer(message), invalid) << message;
    }
    // Each with a ticket of room, so that it is refused for its own fault.
    for (const char* message :
         {R"({"url":"veltrane://localhost/","command":"echo"})",
          R"({"key":"launch-key","url":"veltrane://localhost/"})",
          R"({"key":"launch-key","url":"veltrane://localhost/","command":7})",
          R"({"key":"launch-key","url":5,"command":"echo"})",
          R"({"key":"launch-key","url":"veltrane://localhost/","command":"\ud800"})",
          R"({"key":7,"url":"veltrane://localhost/","command":"echo"})"}) {
        EXPECT_EQ(answer(ticketed(message)), invalid) << message;
    }
    // A request without its ticket, or with one that is not a ticket's number.
    for (const char* message :
         {R"({"key":"launch-key","url":"veltrane://localhost/","command":"echo"})",
          R"({"ticket":-1,"key":"launch-key","url":"veltrane://localhost/","command":"echo"})",
          R"({"ticket":1.5,"key":"launch-key","url":"veltrane://localhost/","command":"echo"})",
          R"({"ticket":"1","key":"launch-key","url":"veltrane://localhost/","command":"echo"})"}) {
        EXPECT_EQ(answer(message), invalid) << message;
    }
}

// The key of this launch is "launch-key": every other text is refused, for a request for room
// and for a request alike, however close it comes.
TEST_F(PageBridge, RefusesEveryKeyButTheLaunchKey) {
    const nlohmann::json foreign = {{"ok", false}, {"error", "invalid invoke key"}};
    for (const char* key : {"", "l", "launch-ke", "launch-keyy", "launch-key\\u0000", "launch-kez",
                            "Launch-key", "launch-kex", "aunch-key", "xlaunch-key", "other"}) {
        SCOPED_TRACE(key);
        const std::string with_key = std::string(R"({"key":")") + key + "\"";
        EXPECT_EQ(answer(with_key + R"(,"reserve":10})"), foreign);
        EXPECT_EQ(
            answer(ticketed(with_key + R"(,"url":"veltrane://localhost/","command":"echo"})")),
            foreign);
    }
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
        EXPECT_EQ(
            answer(ticketed(message_with_args("plugin:opener|open_url", hosted, nested(levels)))),
            refused("plugin:opener|open_url"));
        EXPECT_EQ(answer(ticketed(message_with_args("echo", hosted, nested(levels)))),
                  refused("echo"));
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
        EXPECT_EQ(answer(ticketed(message_with_args("echo", local, c.args))), c.expected);
    }
    // The envelope's own members must be texts, however they nest.
    EXPECT_EQ(answer(ticketed(R"({"key":"launch-key","url":"veltrane://localhost/","command":)" +
                              nested(100000) + "}")),
              (nlohmann::json{{"ok", false}, {"error", "invalid bridge request"}}));
}

std::string reservation(std::string_view bytes) {
    return R"({"key":"launch-key","reserve":)" + std::string(bytes) + "}";
}

TEST_F(PageBridge, GivesRoomWithinTheBudgetAndRefusesWhatDoesNotFit) {
    const nlohmann::json over_budget = {
        {"ok", false}, {"error", "bridge requests in flight would exceed 16777216 bytes"}};
    EXPECT_EQ(bridge_in_flight_budget, 16u << 20);
    const auto first = answer(reservation(std::to_string(bridge_in_flight_budget - 10)));
    ASSERT_EQ(first["ok"], true);
    EXPECT_TRUE(first["ticket"].is_number_unsigned());
    EXPECT_EQ(answer(reservation("10"))["ok"], true);
    EXPECT_EQ(answer(reservation("1")), over_budget);
    EXPECT_EQ(budget.in_flight(), bridge_in_flight_budget);
    EXPECT_EQ(answer(reservation("18446744073709551615")), over_budget);

    const nlohmann::json invalid = {{"ok", false}, {"error", "invalid bridge request"}};
    for (const char* bytes : {"-1", "1.5", "\"10\"", "null", "1e30", "{}"}) {
        EXPECT_EQ(answer(reservation(bytes)), invalid) << bytes;
    }
}

// However a request is answered, the room of its ticket is given back; a request whose ticket
// holds no room any more (its page went away, or it lapsed) is answered all the same.
TEST_F(PageBridge, EveryAnswerGivesTheRoomOfItsTicketBack) {
    const std::string hosted = "http://127.0.0.1:47811/dashboard";
    const std::string local = "veltrane://localhost/";
    const std::string requests[] = {
        message_with_args("plugin:opener|open_url", hosted, "{}"),
        message_with_args("echo", local, "{}"),
        message_with_args("greet", local, "{}"),
        message_with_args("echo", local, nested(bridge_nesting_limit + 1)),
        message_with_args(channel_fetch_command, hosted, "{}"),
        message_with_args("echo", "not a url", "{}"),
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.substr(0, 80));
        const auto granted = answer(reservation(std::to_string(bridge_in_flight_budget)));
        ASSERT_EQ(granted["ok"], true);
        const std::string ticket = granted["ticket"].dump();
        const auto answered = answer(R"({"ticket":)" + ticket + "," + request.substr(1));
        EXPECT_NE(answered, (nlohmann::json{{"ok", false}, {"error", "invalid bridge request"}}));
        EXPECT_EQ(budget.in_flight(), 0u);
        // Once more with the same ticket, which holds no room now.
        EXPECT_EQ(answer(R"({"ticket":)" + ticket + "," + request.substr(1)), answered);
    }
    EXPECT_EQ(answer(R"({"ticket":123456,)" + requests[0].substr(1)),
              refused("plugin:opener|open_url"));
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
