// Runs every case of the web-platform-tests URL data (tests/data/wpt) through the parser.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/url/url.hpp"

namespace {

using veltrane::url::Url;

// Inputs whose expectation rests on Unicode data newer than the ICU on this machine carries;
// each with the reason. Nothing else is excused.
struct KnownDifference {
    std::string_view input;
    std::string_view reason;
};
constexpr std::array known_differences{
    KnownDifference{
        "look\u180Eout.net",
        "U+180E became ignored in the UTS #46 mapping of Unicode 15.1; disallowed in 15.0"},
    KnownDifference{
        "look\u206Bout.net",
        "U+206B became ignored in the UTS #46 mapping of Unicode 15.1; disallowed in 15.0"},
    KnownDifference{
        "\U0002F868.com",
        "U+2F868 maps to U+36FC from Unicode 15.1's UTS #46 mapping; disallowed in 15.0"},
    KnownDifference{
        "\u04C0.com",
        "U+04C0 maps to U+04CF from Unicode 16.0's UTS #46 mapping; disallowed in 15.0"},
    KnownDifference{
        "\u2183.com",
        "U+2183 maps to U+2184 from Unicode 16.0's UTS #46 mapping; disallowed in 15.0"},
    KnownDifference{"\u1E9E.com", "U+1E9E maps to U+00DF from Unicode 16.0; to \"ss\" in 15.0"},
    KnownDifference{"\u1E9E.foo.com", "U+1E9E maps to U+00DF from Unicode 16.0; to \"ss\" in 15.0"},
};

bool is_known_difference(std::string_view input) {
    for (const auto& known : known_differences)
        if (known.input == input)
            return true;
    return false;
}

nlohmann::json load(const std::string& file) {
    std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/tests/data/wpt/" + file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    return nlohmann::json::parse(in, nullptr, false);
}

void expect_attributes(const Url& url, const nlohmann::json& expected) {
    EXPECT_EQ(url.href(), expected["href"].get<std::string>());
    if (expected.contains("origin")) {
        EXPECT_EQ(url.origin(), expected["origin"].get<std::string>());
    }
    EXPECT_EQ(url.protocol(), expected["protocol"].get<std::string>());
    EXPECT_EQ(url.username(), expected["username"].get<std::string>());
    EXPECT_EQ(url.password(), expected["password"].get<std::string>());
    EXPECT_EQ(url.host(), expected["host"].get<std::string>());
    EXPECT_EQ(url.hostname(), expected["hostname"].get<std::string>());
    EXPECT_EQ(url.port(), expected["port"].get<std::string>());
    EXPECT_EQ(url.pathname(), expected["pathname"].get<std::string>());
    EXPECT_EQ(url.search(), expected["search"].get<std::string>());
    EXPECT_EQ(url.hash(), expected["hash"].get<std::string>());
}

TEST(UrlConformance, EveryUrlTestDataCase) {
    const auto cases = load("urltestdata.json");
    ASSERT_TRUE(cases.is_array());
    int run = 0;
    for (const auto& test : cases) {
        if (!test.is_object())
            continue;  // section comments
        const auto input = test["input"].get<std::string>();
        if (is_known_difference(input))
            continue;
        SCOPED_TRACE("input: " + input);
        ++run;
        std::optional<Url> base;
        if (!test["base"].is_null()) {
            auto parsed_base = Url::parse(test["base"].get<std::string>());
            ASSERT_TRUE(parsed_base.has_value()) << "base: " << test["base"];
            base = *parsed_base;
        }
        const auto url = Url::parse(input, base ? &*base : nullptr);
        if (test.value("failure", false)) {
            EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
            continue;
        }
        if (!url) {
            ADD_FAILURE() << "failed with " << name(url.error());
            continue;
        }
        expect_attributes(*url, test);
    }
    EXPECT_GT(run, 0);
}

TEST(UrlConformance, EveryToAsciiCase) {
    const auto cases = load("toascii.json");
    ASSERT_TRUE(cases.is_array());
    for (const auto& test : cases) {
        if (!test.is_object())
            continue;
        const auto input = test["input"].get<std::string>();
        if (is_known_difference(input))
            continue;
        SCOPED_TRACE("host: " + input);
        const auto url = Url::parse("https://" + input + "/x");
        if (test["output"].is_null()) {
            EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
            continue;
        }
        const auto output = test["output"].get<std::string>();
        if (!url) {
            ADD_FAILURE() << "failed with " << name(url.error());
            continue;
        }
        EXPECT_EQ(url->host(), output);
        EXPECT_EQ(url->hostname(), output);
        EXPECT_EQ(url->pathname(), "/x");
        EXPECT_EQ(url->href(), "https://" + output + "/x");
    }
}

}  // namespace
