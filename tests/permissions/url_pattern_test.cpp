#include <gtest/gtest.h>

#include <string>

#include "platform/url_pattern.hpp"

namespace veltrane::platform {
namespace {

using C = UrlPattern::Component;

TEST(UrlPattern, SplitsConstructorStringsLikeTheStandard) {
    struct Case {
        std::string pattern;
        // protocol, username, password, hostname, port, pathname, search, hash
        std::array<std::string, 8> components;
    };
    const Case cases[] = {
        {"https://*", {"https", "*", "*", "*", "", "*", "*", "*"}},
        {"http://*", {"http", "*", "*", "*", "", "*", "*", "*"}},
        {"mailto:*", {"mailto", "*", "*", "", "", "*", "*", "*"}},
        {"tel:*", {"tel", "*", "*", "", "", "*", "*", "*"}},
        {"https://*.example.com/app/*", {"https", "*", "*", "*.example.com", "", "/app/*", "*", "*"}},
        {"HTTPS://Example.COM:443/", {"https", "*", "*", "example.com", "", "/", "*", "*"}},
        {"http://127.0.0.1:47811/*", {"http", "*", "*", "127.0.0.1", "47811", "/*", "*", "*"}},
        {"https://example.com?q=1", {"https", "*", "*", "example.com", "", "/", "q=1", "*"}},
        {"https://example.com#top", {"https", "*", "*", "example.com", "", "/", "", "top"}},
        {"https://u@example.com", {"https", "u", "*", "example.com", "", "*", "*", "*"}},
        {"https://[::1]:8080/x", {"https", "*", "*", "[\\:\\:1]", "8080", "/x", "*", "*"}},
        {"*://*/*", {"*", "*", "*", "*", "", "/*", "*", "*"}},
        {"https://example.com/\\*", {"https", "*", "*", "example.com", "", "/\\*", "*", "*"}},
    };
    for (const auto& c : cases) {
        auto pattern = UrlPattern::parse(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << pattern.error().description;
        for (std::size_t i = 0; i < UrlPattern::component_count; ++i) {
            EXPECT_EQ(pattern->component(static_cast<C>(i)), c.components[i])
                << c.pattern << " component " << i;
        }
    }
}

TEST(UrlPattern, RefusesSyntaxBeyondLiteralsAndWildcards) {
    for (const char* text : {"/relative/*", "example.com", "https://example.com/:id",
                             "https://example.com/(\\d+)", "https://{www.}?example.com",
                             "https://example.com/*?", "https://example.com/a+",
                             "https://example.com:port", "ht_tp://*"}) {
        auto pattern = UrlPattern::parse(text);
        EXPECT_FALSE(pattern.has_value()) << text;
        if (!pattern) {
            EXPECT_TRUE(pattern.error().description.starts_with("invalid URL pattern")) << text;
        }
    }
}

}  // namespace
}  // namespace veltrane::platform
