// What the shell reads from a URL beyond the URL API values, and the error texts it prints.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/url/url.hpp"

namespace {

using veltrane::url::ParseError;
using veltrane::url::Url;

struct AccessorCase {
    std::string_view input;
    std::string_view scheme;
    std::optional<std::string_view> host;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
    std::optional<std::uint16_t> port;
};

TEST(UrlAccessors, ShellAccessorsFollowTheSerialisation) {
    const AccessorCase cases[] = {
        {"HTTPS://User:Pw@App.Example.COM:8443/a/B?q=1#f", "https", "app.example.com", "/a/B",
         "q=1", "f", 8443},
        {"https://app.example.com", "https", "app.example.com", "/", {}, {}, {}},
        {"https://app.example.com:443/x", "https", "app.example.com", "/x", {}, {}, {}},
        {"http://app.example.com/?#", "http", "app.example.com", "/", "", "", {}},
        {"http://[0:0::1]:8080/p", "http", "[::1]", "/p", {}, {}, 8080},
        {"http://0x7f.1/", "http", "127.0.0.1", "/", {}, {}, {}},
        {"http://b\xC3\xBC"
         "cher.example./",
         "http",
         "xn--bcher-kva.example.",
         "/",
         {},
         {},
         {}},
        {"MailTo:someone@example.com?subject=hi",
         "mailto",
         {},
         "someone@example.com",
         "subject=hi",
         {},
         {}},
        {"tel:+1-555-0100", "tel", {}, "+1-555-0100", {}, {}, {}},
        {"about:blank", "about", {}, "blank", {}, {}, {}},
        {"data:text/html,<p>", "data", {}, "text/html,<p>", {}, {}, {}},
        {"file:///C:/dir/file.txt", "file", "", "/C:/dir/file.txt", {}, {}, {}},
        {"foo://host", "foo", "host", "", {}, {}, {}},
        {"foo:/.//p", "foo", {}, "//p", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url.has_value()) << name(url.error());
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host_str(), c.host);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->port_number(), c.port);
    }
}

TEST(UrlAccessors, JoinResolvesAgainstTheBase) {
    const auto base = Url::parse("https://user:pw@app.example.com:8443/settings/page?tab=2#top");
    ASSERT_TRUE(base.has_value());
    const auto start = base->join("/dashboard");
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->href(), "https://user:pw@app.example.com:8443/dashboard");
    EXPECT_EQ(base->join("../a/./b/../c?x#y")->href(),
              "https://user:pw@app.example.com:8443/a/c?x#y");
    EXPECT_EQ(base->join("//other.example/")->href(), "https://other.example/");

    const auto opaque = Url::parse("mailto:someone@example.com");
    ASSERT_TRUE(opaque.has_value());
    EXPECT_EQ(opaque->join("/dashboard").error(), ParseError::RelativeUrlWithCannotBeABaseBase);
    EXPECT_EQ(opaque->join("#frag")->href(), "mailto:someone@example.com#frag");
}

TEST(UrlAccessors, UrlIsAValueComparedByHref) {
    auto a = Url::parse("HTTP://Example.com:80/");
    auto b = Url::parse("http://example.com/");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    Url copy = *a;
    a = Url::parse("http://other/");
    EXPECT_EQ(copy.href(), "http://example.com/");
    EXPECT_NE(copy, *a);
}

TEST(UrlAccessors, ErrorsHaveNamesAndDescriptions) {
    struct Case {
        std::string_view input;
        ParseError error;
        std::string_view name;
        std::string_view description;
    };
    const Case cases[] = {
        {"", ParseError::RelativeUrlWithoutBase, "RelativeUrlWithoutBase",
         "relative URL without a base"},
        {"/dashboard", ParseError::RelativeUrlWithoutBase, "RelativeUrlWithoutBase",
         "relative URL without a base"},
        {"https://", ParseError::EmptyHost, "EmptyHost", "empty host"},
        {"https://a\xE2\x80\xAE"
         "b/",
         ParseError::IdnaError, "IdnaError", "invalid international domain name"},
        {"https://h:65536/", ParseError::InvalidPort, "InvalidPort", "invalid port number"},
        {"https://1.2.3.256/", ParseError::InvalidIpv4Address, "InvalidIpv4Address",
         "invalid IPv4 address"},
        {"https://[1::2::3]/", ParseError::InvalidIpv6Address, "InvalidIpv6Address",
         "invalid IPv6 address"},
        {"https://a<b/", ParseError::InvalidDomainCharacter, "InvalidDomainCharacter",
         "invalid domain character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = Url::parse(c.input);
        ASSERT_FALSE(url.has_value());
        EXPECT_EQ(url.error(), c.error);
        EXPECT_EQ(name(c.error), c.name);
        EXPECT_EQ(describe(c.error), c.description);
    }
    const auto opaque_base = Url::parse("data:text/plain,x");
    EXPECT_EQ(describe(opaque_base->join("/dashboard").error()),
              "relative URL with a cannot-be-a-base base");
}

}  // namespace

// Byte input that the WPT data (JSON text) cannot carry: ill-formed UTF-8 reads as U+FFFD,
// one per maximal subpart, before tabs and newlines are dropped.
TEST(UrlBytes, IllFormedUtf8BecomesReplacementCharacters) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view input;
        std::string_view href;
    };
    const Case cases[] = {
        {"http://h/\xFF"sv, "http://h/%EF%BF%BD"},
        {"http://h/\xE2\x82"sv, "http://h/%EF%BF%BD"},
        {"http://h/\xED\xA0\x80"sv, "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        {"http://h/\xC3\t\xA9"sv, "http://h/%EF%BF%BD%EF%BF%BD"},
        {"http://h/\xF0\x9F\x98\x80?\xC3\xA9#\x80"sv, "http://h/%F0%9F%98%80?%C3%A9#%EF%BF%BD"},
        {"http://h/a\0b"sv, "http://h/a%00b"},
        {"foo:\xFE"sv, "foo:%EF%BF%BD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url.has_value()) << name(url.error());
        EXPECT_EQ(url->href(), c.href);
    }
    EXPECT_EQ(Url::parse("http://\xFF/"sv).error(), ParseError::IdnaError);
    EXPECT_EQ(Url::parse("http://a%FF/"sv).error(), ParseError::IdnaError);
}
