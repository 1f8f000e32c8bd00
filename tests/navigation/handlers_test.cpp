#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.hpp"
#include "src/navigation.hpp"
#include "tests/support/fake_runtime.hpp"

namespace veltrane {
namespace {

using platform::NewWindowResponse;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

url::Url parsed(std::string_view text) {
    auto url = url::Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return *url;
}

std::vector<std::string> handed_off(const fake::Opener& opener) {
    std::vector<std::string> urls;
    for (const auto& request : opener.requests) {
        EXPECT_EQ(request.with, std::nullopt) << "the hand-off must name no application";
        urls.push_back(request.url);
    }
    return urls;
}

// One address of each decision; `handed_off` is the full text the system receives, if any.
struct Case {
    std::string_view address;
    TargetDecision decision;
    std::string_view handed_off;
};

const Case cases[] = {
    {"https://app.veltrane.cloud/dashboard", TargetDecision::Stay, ""},
    {"about:blank", TargetDecision::Stay, ""},
    {"data:text/plain,hello", TargetDecision::Stay, ""},
    {"https://example.com/a b?q=1#part", TargetDecision::OpenExternally,
     "https://example.com/a%20b?q=1#part"},
    {"MAILTO:billing@veltrane.cloud", TargetDecision::OpenExternally,
     "mailto:billing@veltrane.cloud"},
    {"file:///etc/passwd", TargetDecision::Block, ""},
    {"ftp://example.com/", TargetDecision::Block, ""},
};

class Handlers : public ::testing::Test {
  protected:
    fake::Application app;
    fake::Opener& opener = app.runtime->add_opener();
    GuardState state{app.handle.clone(), "app.veltrane.cloud"};
};

TEST_F(Handlers, NavigationGoesAheadOnlyForStayAndHandsOffExactlyOnce) {
    for (bool opener_fails : {false, true}) {
        opener.error =
            opener_fails ? std::optional(platform::Error{"no default handler"}) : std::nullopt;
        for (const Case& c : cases) {
            opener.requests.clear();
            EXPECT_EQ(on_navigation_request(state, parsed(c.address)),
                      c.decision == TargetDecision::Stay)
                << c.address << (opener_fails ? " (opener failing)" : "");
            if (c.decision == TargetDecision::OpenExternally) {
                EXPECT_THAT(handed_off(opener), ElementsAre(std::string(c.handed_off)));
            } else {
                EXPECT_THAT(handed_off(opener), IsEmpty()) << c.address;
            }
        }
    }
}

// Where a new-window request goes: a web page that the policy keeps loads in "main" in place
// of its page; an about:, blob: or data: page, which the asking frame filled itself, opens
// nothing; an outside address goes to the system; a blocked one is dropped.
struct NewWindowCase {
    std::string_view address;
    std::string_view loads_in_main;
    std::string_view handed_off;
};

const NewWindowCase new_window_cases[] = {
    {"https://app.veltrane.cloud/report?id=7", "https://app.veltrane.cloud/report?id=7", ""},
    {"http://APP.veltrane.cloud:8443/x", "http://app.veltrane.cloud:8443/x", ""},
    {"https://checkout.paddle.com/pay", "https://checkout.paddle.com/pay", ""},
    {"https://login.live.com/oauth20_authorize.srf", "https://login.live.com/oauth20_authorize.srf",
     ""},
    {"about:blank", "", ""},
    {"about:srcdoc", "", ""},
    {"data:text/html,<form action=https://example.com>", "", ""},
    {"blob:https://example.com/2a5e6b1c-0d7f-4a43-9f3e-2b8c1d0e4f55", "", ""},
    {"blob:https://app.veltrane.cloud/2a5e6b1c-0d7f-4a43-9f3e-2b8c1d0e4f55", "", ""},
    {"https://example.com/a b?q=1#part", "", "https://example.com/a%20b?q=1#part"},
    {"MAILTO:billing@veltrane.cloud", "", "mailto:billing@veltrane.cloud"},
    {"file:///etc/passwd", "", ""},
    {"ftp://example.com/", "", ""},
};

TEST_F(Handlers, NewWindowIsAlwaysDeniedAndItsAddressGoesWhereTheRuleSays) {
    for (bool opener_fails : {false, true}) {
        opener.error =
            opener_fails ? std::optional(platform::Error{"no default handler"}) : std::nullopt;
        for (const NewWindowCase& c : new_window_cases) {
            auto main = app.runtime->add_window("main");
            opener.requests.clear();
            EXPECT_EQ(on_new_window_request(state, parsed(c.address), {}), NewWindowResponse::Deny)
                << c.address;
            if (c.loads_in_main.empty()) {
                EXPECT_THAT(main->calls, IsEmpty()) << c.address;
            } else {
                EXPECT_THAT(main->calls, ElementsAre("navigate " + std::string(c.loads_in_main)));
            }
            if (c.handed_off.empty()) {
                EXPECT_THAT(handed_off(opener), IsEmpty()) << c.address;
            } else {
                EXPECT_THAT(handed_off(opener), ElementsAre(std::string(c.handed_off)));
            }
            app.runtime->close_window("main");
        }
    }
}

TEST_F(Handlers, NewWindowForStayWithoutMainWindowChangesNothing) {
    auto other = app.runtime->add_window("settings");
    EXPECT_EQ(on_new_window_request(state, parsed("https://app.veltrane.cloud/x"),
                                    {.opener_webview_label = "main"}),
              NewWindowResponse::Deny);
    EXPECT_THAT(other->calls, IsEmpty());
    EXPECT_THAT(handed_off(opener), IsEmpty());
}

TEST_F(Handlers, NewWindowIgnoresAFailedNavigation) {
    auto main = app.runtime->add_window("main");
    main->navigate_error = platform::Error{"web view gone"};
    EXPECT_EQ(on_new_window_request(state, parsed("https://app.veltrane.cloud/x"), {}),
              NewWindowResponse::Deny);
    EXPECT_EQ(main->count("navigate"), 1u);
    EXPECT_THAT(handed_off(opener), IsEmpty());
}

TEST_F(Handlers, NavigationStartedForANewWindowPassesTheNavigationHook) {
    auto main = app.runtime->add_window("main", NavigationGuard{state});
    for (std::string_view address :
         {"https://app.veltrane.cloud/report?id=7", "http://app.veltrane.cloud/",
          "https://checkout.paddle.com/pay"}) {
        EXPECT_EQ(on_new_window_request(state, parsed(address), {}), NewWindowResponse::Deny);
    }
    EXPECT_THAT(main->loaded,
                ElementsAre("https://app.veltrane.cloud/report?id=7", "http://app.veltrane.cloud/",
                            "https://checkout.paddle.com/pay"));
    EXPECT_THAT(handed_off(opener), IsEmpty());
}

TEST(HandlersDeathTest, AMissingLinkOpenerIsAFatalStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fake::Application app;
    GuardState state{app.handle.clone(), "app.veltrane.cloud"};
    EXPECT_EXIT(on_navigation_request(state, parsed("https://example.com/")),
                ::testing::ExitedWithCode(101), "link opener");
}

}  // namespace
}  // namespace veltrane
