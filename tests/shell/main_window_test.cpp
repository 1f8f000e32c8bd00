#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"
#include "src/main_window.hpp"
#include "src/navigation.hpp"
#include "tests/support/fake_runtime.hpp"

namespace veltrane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MainWindowAddresses, AppHostAndStartAddressFromTheBase) {
    struct Case {
        std::string_view base;
        std::string_view app_host;
        // The start address, or empty when resolving fails with the error below.
        std::string_view start;
        std::optional<url::ParseError> resolve_error;
    };
    const Case cases[] = {
        {"https://app.veltrane.cloud", "app.veltrane.cloud",
         "https://app.veltrane.cloud/dashboard"},
        {"https://app.veltrane.cloud/team/settings?tab=billing#plan", "app.veltrane.cloud",
         "https://app.veltrane.cloud/dashboard"},
        {"https://ann:s3cret@app.veltrane.cloud:8443/x", "app.veltrane.cloud",
         "https://ann:s3cret@app.veltrane.cloud:8443/dashboard"},
        {"https://app.veltrane.cloud:443/", "app.veltrane.cloud",
         "https://app.veltrane.cloud/dashboard"},
        {"https://APP.Veltrane.CLOUD", "app.veltrane.cloud",
         "https://app.veltrane.cloud/dashboard"},
        {"https://bücher.example", "xn--bcher-kva.example",
         "https://xn--bcher-kva.example/dashboard"},
        {"http://127.0.0.1:47811", "127.0.0.1", "http://127.0.0.1:47811/dashboard"},
        {"http://[::1]:47811", "[::1]", "http://[::1]:47811/dashboard"},
        {"file:///srv/veltrane/index.html", "", "file:///dashboard"},
        {"mailto:team@veltrane.cloud", "", "", url::ParseError::RelativeUrlWithCannotBeABaseBase},
        {"data:text/plain,hello", "", "", url::ParseError::RelativeUrlWithCannotBeABaseBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        auto base = url::Url::parse(c.base);
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(app_host_of(*base), c.app_host);
        auto start = resolve_start_address(*base);
        if (c.resolve_error) {
            ASSERT_FALSE(start.has_value());
            EXPECT_EQ(start.error(), *c.resolve_error);
        } else {
            ASSERT_TRUE(start.has_value()) << url::name(start.error());
            EXPECT_EQ(start->href(), c.start);
        }
    }
}

class MainWindow : public ::testing::Test {
  protected:
    fake::Application app;
    fake::Opener& opener = app.runtime->add_opener();
};

TEST_F(MainWindow, IsCreatedWithExactlyTheShellsAttributes) {
    ASSERT_TRUE(create_main_window_for_base(app.app, "https://app.veltrane.cloud").has_value());
    ASSERT_EQ(app.runtime->created.size(), 1u);
    const auto& attributes = app.runtime->created[0];
    EXPECT_EQ(attributes.label, "main");
    EXPECT_EQ(attributes.external_url.href(), "https://app.veltrane.cloud/dashboard");
    EXPECT_EQ(attributes.title, "Veltrane");
    ASSERT_TRUE(attributes.inner_size && attributes.min_inner_size);
    EXPECT_EQ(attributes.inner_size->width, 1280);
    EXPECT_EQ(attributes.inner_size->height, 820);
    EXPECT_EQ(attributes.min_inner_size->width, 900);
    EXPECT_EQ(attributes.min_inner_size->height, 600);
    EXPECT_TRUE(attributes.center);

    // Each hook owns a guard of its own, both on this application and the base's host.
    const auto* navigation = attributes.on_navigation.target<NavigationGuard>();
    const auto* new_window = attributes.on_new_window.target<NewWindowGuard>();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(new_window, nullptr);
    EXPECT_EQ(navigation->state.app, app.handle);
    EXPECT_EQ(new_window->state.app, app.handle);
    EXPECT_EQ(navigation->state.app_host, "app.veltrane.cloud");
    EXPECT_EQ(new_window->state.app_host, "app.veltrane.cloud");
}

TEST_F(MainWindow, UsesTheBaseAddressOfTheBuild) {
    // The start address that each build's base must give, written out rather than resolved.
    struct Build {
        std::string_view base;
        std::string_view start;
    };
    const Build builds[] = {
        {"https://app.veltrane.cloud", "https://app.veltrane.cloud/dashboard"},
        {"http://127.0.0.1:47811", "http://127.0.0.1:47811/dashboard"},
    };
    const std::string_view base = VELTRANE_URL;
    const auto build = std::find_if(std::begin(builds), std::end(builds),
                                    [&](const Build& b) { return b.base == base; });
    ASSERT_NE(build, std::end(builds)) << "no start address is written out for the base " << base;
    ASSERT_TRUE(create_main_window(app.app).has_value());
    ASSERT_EQ(app.runtime->created.size(), 1u);
    EXPECT_EQ(app.runtime->created[0].external_url.href(), build->start);
}

TEST_F(MainWindow, HooksApplyThePolicyToTheWindow) {
    ASSERT_TRUE(create_main_window_for_base(app.app, "http://127.0.0.1:47811").has_value());
    const auto& attributes = app.runtime->created[0];
    auto main = app.runtime->get_webview_window("main");
    ASSERT_TRUE(main.has_value());
    auto& window = static_cast<fake::Window&>(main->window());

    EXPECT_TRUE(attributes.on_navigation(*url::Url::parse("http://127.0.0.1:47811/dashboard")));
    EXPECT_FALSE(attributes.on_navigation(*url::Url::parse("http://127.0.0.2:47812/")));
    EXPECT_EQ(attributes.on_new_window(*url::Url::parse("http://127.0.0.1:47811/report"), {}),
              platform::NewWindowResponse::Deny);

    EXPECT_THAT(window.loaded, ElementsAre("http://127.0.0.1:47811/report"));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].url, "http://127.0.0.2:47812/");
}

TEST_F(MainWindow, BaseWithOpaquePathFailsToResolveTheDashboard) {
    auto result = create_main_window_for_base(app.app, "mailto:team@veltrane.cloud");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().description, "relative URL with a cannot-be-a-base base");
    EXPECT_THAT(app.runtime->created, IsEmpty());
}

TEST_F(MainWindow, FailedBuildIsReturnedAsItIs) {
    app.runtime->create_error = platform::Error{"failed to create window"};
    auto result = create_main_window_for_base(app.app, "https://app.veltrane.cloud");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().description, "failed to create window");
    EXPECT_FALSE(app.runtime->get_webview_window("main").has_value());
}

TEST(MainWindowDeathTest, UnparsableBaseStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::string_view base;
        std::string_view message;
    };
    const Case cases[] = {
        {"", "VELTRANE_URL must be a valid URL: RelativeUrlWithoutBase\n"},
        {"app.veltrane.cloud", "VELTRANE_URL must be a valid URL: RelativeUrlWithoutBase\n"},
        {"https://app.veltrane.cloud:99999", "VELTRANE_URL must be a valid URL: InvalidPort\n"},
    };
    for (const Case& c : cases) {
        fake::Application app;
        EXPECT_EXIT(create_main_window_for_base(app.app, c.base), ::testing::ExitedWithCode(101),
                    ::testing::Eq(std::string(c.message)))
            << c.base;
        EXPECT_THAT(app.runtime->created, IsEmpty());
    }
}

}  // namespace
}  // namespace veltrane
