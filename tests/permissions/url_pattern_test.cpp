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
        {"https://*.example.com/app/*",
         {"https", "*", "*", "*.example.com", "", "/app/*", "*", "*"}},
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
    for (const char* text :
         {"/relative/*", "example.com", "https://example.com/:id", "https://example.com/(\\d+)",
          "https://{www.}?example.com", "https://example.com/*?", "https://example.com/a+",
          "https://example.com:port", "ht_tp://*"}) {
        auto pattern = UrlPattern::parse(text);
        EXPECT_FALSE(pattern.has_value()) << text;
        if (!pattern) {
            EXPECT_TRUE(pattern.error().description.starts_with("invalid URL pattern")) << text;
        }
    }
}

TEST(UrlPattern, MatchesUrlsComponentByComponent) {
    struct Case {
        std::string pattern;
        std::string url;
        bool matches;
    };
    const Case cases[] = {
        {"https://*", "https://app.example.com/dashboard?x=1#y", true},
        {"https://*", "http://app.example.com/", false},
        {"https://*", "https://app.example.com:8443/", false},  // a given host fixes the port
        {"https://*", "https://user:secret@example.com/", true},
        {"http://*", "http://127.0.0.1:80/", true},  // the default port serialises as none
        {"mailto:*", "mailto:someone@example.com", true},
        {"mailto:*", "tel:+123", false},
        {"tel:*", "tel:+1-555-0100", true},
        {"https://*.example.com/*", "https://app.example.com/x", true},
        {"https://*.example.com/*", "https://example.com/x", false},
        {"https://*.example.com/*", "https://app.example.com.evil.test/x", false},
        {"https://app.example.com/api/*", "https://app.example.com/api/v1/items", true},
        {"https://app.example.com/api/*", "https://app.example.com/apix", false},
        {"https://app.example.com/api/*", "https://APP.example.com/api/", true},
        {"https://app.example.com/a/*/c", "https://app.example.com/a/b/b/c", true},
        {"https://app.example.com/a/*/c", "https://app.example.com/a/b/cd", false},
        {"http://127.0.0.1:47811/*", "http://127.0.0.1:47811/dashboard", true},
        {"http://127.0.0.1:47811/*", "http://127.0.0.1:47812/dashboard", false},
        {"https://example.com", "https://example.com/", true},
        {"https://example.com", "https://example.com/deep/path", true},
        {"https://example.com/", "https://example.com/deep", false},
        {"https://example.com/?q=1", "https://example.com/?q=1", true},
        {"https://example.com/?q=1", "https://example.com/?q=2", false},
        {"https://example.com/#top", "https://example.com/?x#top", false},
        {"https://example.com/\\*", "https://example.com/*", true},
        {"https://example.com/\\*", "https://example.com/x", false},
        {"veltrane://localhost/*", "veltrane://localhost/index.html", true},
        {"*://*/*", "ftp://files.example.com/readme", true},
    };
    for (const auto& c : cases) {
        auto pattern = UrlPattern::parse(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.pattern;
        auto url = url::Url::parse(c.url);
        ASSERT_TRUE(url.has_value()) << c.url;
        EXPECT_EQ(pattern->matches(*url), c.matches) << c.pattern << " against " << c.url;
    }
}

}  // namespace
}  // namespace veltrane::platform
