#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/url_pattern/url_pattern.hpp"

namespace veltrane::platform {
namespace {

using C = UrlPattern::Component;

struct SplitCase {
    std::string pattern;
    // protocol, username, password, hostname, port, pathname, search, hash
    std::array<std::string, UrlPattern::component_count> components;
};

void expect_components(const SplitCase& c) {
    auto pattern = UrlPattern::parse(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << pattern.error().description;
    for (std::size_t i = 0; i < UrlPattern::component_count; ++i) {
        EXPECT_EQ(pattern->component(static_cast<C>(i)), c.components[i])
            << c.pattern << " component " << i;
    }
}

struct MatchCase {
    std::string pattern;
    std::string url;
    bool matches;
};

void expect_match(const MatchCase& c) {
    auto pattern = UrlPattern::parse(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << pattern.error().description;
    auto url = url::Url::parse(c.url);
    ASSERT_TRUE(url.has_value()) << c.url;
    EXPECT_EQ(pattern->matches(*url), c.matches) << c.pattern << " against " << c.url;
}

TEST(UrlPattern, SplitsConstructorStringsLikeTheStandard) {
    const SplitCase cases[] = {
        {"https://*", {"https", "*", "*", "*", "", "*", "*", "*"}},
        {"http://*", {"http", "*", "*", "*", "", "*", "*", "*"}},
        {"mailto:*", {"mailto", "*", "*", "", "", "*", "*", "*"}},
        {"tel:*", {"tel", "*", "*", "", "", "*", "*", "*"}},
        {"https://*.example.com/app/*",
         {"https", "*", "*", "*.example.com", "", "/app/*", "*", "*"}},
        {"https://example.com:443/", {"https", "*", "*", "example.com", "", "/", "*", "*"}},
        // Only a protocol written as the special scheme itself drops its default port.
        {"HTTPS://Example.COM:443/", {"https", "*", "*", "example.com", "443", "/", "*", "*"}},
        {"http://127.0.0.1:47811/*", {"http", "*", "*", "127.0.0.1", "47811", "/*", "*", "*"}},
        {"https://example.com:08080", {"https", "*", "*", "example.com", "8080", "*", "*", "*"}},
        {"https://*:*", {"https", "*", "*", "*", "*", "*", "*", "*"}},
        {"https://example.com?q=1", {"https", "*", "*", "example.com", "", "/", "q=1", "*"}},
        {"https://example.com#top", {"https", "*", "*", "example.com", "", "/", "", "top"}},
        {"https://u@example.com", {"https", "u", "*", "example.com", "", "*", "*", "*"}},
        {"https://[\\:\\:1]:8080/x", {"https", "*", "*", "[\\:\\:1]", "8080", "/x", "*", "*"}},
        {"https://[\\:\\:AB]/", {"https", "*", "*", "[\\:\\:ab]", "", "/", "*", "*"}},
        {"*://*/*", {"*", "*", "*", "*", "", "/*", "*", "*"}},
        {"veltrane://localhost/*", {"veltrane", "*", "*", "localhost", "", "/*", "*", "*"}},
        {"https://example.com/\\*", {"https", "*", "*", "example.com", "", "/\\*", "*", "*"}},
        // An escaped delimiter still ends its component.
        {"https://foo\\:bar@example.com",
         {"https", "foo", "bar", "example.com", "", "*", "*", "*"}},
        {"https://example.com/*\\?foo", {"https", "*", "*", "example.com", "", "/*", "foo", "*"}},
        {"data\\:foobar", {"data", "*", "*", "", "", "foobar", "*", "*"}},
        // Fixed text is canonicalised run by run as a URL's component is.
        {"https://EXAMPLE.com/*", {"https", "*", "*", "example.com", "", "/*", "*", "*"}},
        {"https://127.1/", {"https", "*", "*", "127.0.0.1", "", "/", "*", "*"}},
        {"https://example.com/caf\xc3\xa9",
         {"https", "*", "*", "example.com", "", "/caf%C3%A9", "*", "*"}},
        {"https://example.com/foo/../bar",
         {"https", "*", "*", "example.com", "", "/bar", "*", "*"}},
        {"https://example.com/a b", {"https", "*", "*", "example.com", "", "/a%20b", "*", "*"}},
        {"https://user name@example.com",
         {"https", "user%20name", "*", "example.com", "", "*", "*", "*"}},
        {"https://example.com/?a b#c d",
         {"https", "*", "*", "example.com", "", "/", "a%20b", "c%20d"}},
        {"data\\:a b\xc3\xa9", {"data", "*", "*", "", "", "a b%C3%A9", "*", "*"}},
        // A "/" that is fixed text rather than the wildcard's prefix is set apart.
        {"https://example.com/foo\\/*",
         {"https", "*", "*", "example.com", "", "/foo/{*}", "*", "*"}},
    };
    for (const auto& c : cases) {
        expect_components(c);
    }
}

TEST(UrlPattern, RefusesWhatItDoesNotReadAsTheStandardDoes) {
    for (const char* text : {
             "/relative/*",                 // no protocol
             "example.com",                 // no protocol
             "data:foobar",                 // ":foobar" is a group name, so no protocol
             "mailto:someone@example.com",  // likewise
             "https://example.com/:id",     // named group
             "https://example.com:port",    // named group
             "https://example.com/(\\d+)",  // regular expression
             "https://{www.}?example.com",  // group in braces
             "https://example.com/*?",      // modifier
             "https://example.com/**",      // modifier
             "https://example.com/a+",      // modifier
             "https://example.com/?a?b",    // a "?" that is neither a delimiter nor escaped
             "https://example.com/\\",      // an escape of nothing
             "ht_tp://*",                   // no protocol a URL can have
             "https://bad host/",           // hosts a URL cannot have
             "https://bad^host/",
             "https://bad%hostname/",
             "https://[::1]/",              // a ":" that starts no group name
             "https://[1\\:g]/",            // not an IPv6 address's characters
             "https://example.com:65536/",  // no port a URL can have
             "https://example.com/\xff",    // not UTF-8
         }) {
        auto pattern = UrlPattern::parse(text);
        EXPECT_FALSE(pattern.has_value()) << text;
        if (!pattern) {
            EXPECT_TRUE(pattern.error().description.starts_with("invalid URL pattern")) << text;
        }
    }
}

TEST(UrlPattern, MatchesUrlsComponentByComponent) {
    const MatchCase cases[] = {
        {"https://*", "https://app.example.com/dashboard?x=1#y", true},
        {"https://*", "http://app.example.com/", false},
        {"https://*", "https://app.example.com:8443/", false},  // a given host fixes the port
        {"https://*:*", "https://app.example.com:8443/", true},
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
        // The fixed pieces at the two ends take characters of their own, never shared ones.
        {"https://app.example.com/a/*/c", "https://app.example.com/a/c", false},
        {"https://app.example.com/a/*/c", "https://app.example.com/a//c", true},
        {"https://example.com/ab*ba", "https://example.com/aba", false},
        {"https://example.com/ab*ba", "https://example.com/abba", true},
        // So does a piece between them.
        {"https://example.com/ab*b*c", "https://example.com/abc", false},
        {"https://example.com/a*bc*c", "https://example.com/abc", false},
        {"https://example.com/a*bc*c", "https://example.com/abcc", true},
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
        {"https://foo\\:bar@example.com", "https://foo:bar@example.com/x", true},
        {"https://foo\\:bar@example.com", "https://foo@example.com/x", false},
        {"https://example.com/*\\?foo", "https://example.com/a?foo", true},
        {"https://example.com/*\\?foo", "https://example.com/a?bar", false},
        {"data\\:foobar", "data:foobar", true},
        {"data\\:foobar", "data:foobaz", false},
        {"https://example.com/caf\xc3\xa9", "https://example.com/caf\xc3\xa9", true},
        {"https://example.com/caf\xc3\xa9", "https://example.com/caf%C3%A9", true},
        {"https://example.com/foo/../bar", "https://example.com/bar", true},
        {"https://example.com/foo/../bar", "https://example.com/foo/bar", false},
        {"https://example.com/a b", "https://example.com/a%20b", true},
        {"https://example.com/foo\\/*", "https://example.com/foo/x", true},
        {"https://example.com/foo\\/*", "https://example.com/foo", false},
        {"https://example.com:08080/", "https://example.com:8080/", true},
        {"https://127.1/*", "https://127.0.0.1/x", true},
        {"https://[\\:\\:1]:8080/*", "https://[::1]:8080/x", true},
        {"https://example.com/?a b", "https://example.com/?a%20b", true},
        {"HTTPS://example.com:443/", "https://example.com/", false},
    };
    for (const auto& c : cases) {
        expect_match(c);
    }
}

// Hosts with non-ASCII names go through IDNA, which the Windows build takes from the ICU that
// Windows ships and Wine lacks; these cases run in the Linux builds.
#ifndef _WIN32
TEST(UrlPattern, InternationalHostsAreReadAsPunycode) {
    expect_components(
        {"https://caf\xc3\xa9.com/*", {"https", "*", "*", "xn--caf-dma.com", "", "/*", "*", "*"}});
    expect_components(
        {"https://*.b\xc3\xbc"
         "cher.example/",
         {"https", "*", "*", "*.xn--bcher-kva.example", "", "/", "*", "*"}});
    const MatchCase cases[] = {
        {"https://caf\xc3\xa9.com/*", "https://xn--caf-dma.com/menu", true},
        {"https://caf\xc3\xa9.com/*", "https://caf\xc3\xa9.com/menu", true},
        {"https://caf\xc3\xa9.com/*", "https://cafe.com/menu", false},
    };
    for (const auto& c : cases) {
        expect_match(c);
    }
}
#endif

}  // namespace
}  // namespace veltrane::platform
