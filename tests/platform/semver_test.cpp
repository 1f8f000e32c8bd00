#include <gtest/gtest.h>

#include <string>

#include "platform/semver.hpp"

namespace veltrane::platform {
namespace {

TEST(Semver, ParsesValidVersions) {
    struct Case {
        std::string text;
        SemanticVersion expected;
    };
    const Case cases[] = {
        {"0.1.1", {0, 1, 1, "", ""}},
        {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
        {"1.2.3+build.5", {1, 2, 3, "", "build.5"}},
        {"1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, "rc.1", "exp.sha.5114f85"}},
        {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
        {"1.0.0+001", {1, 0, 0, "", "001"}},
        {"1.0.0-0A.is.legal", {1, 0, 0, "0A.is.legal", ""}},
        {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
    };
    for (const auto& c : cases) {
        auto version = parse_semantic_version(c.text);
        ASSERT_TRUE(version.has_value()) << c.text << ": " << version.error().description;
        EXPECT_EQ(*version, c.expected) << c.text;
    }
}

TEST(Semver, RejectsInvalidVersionsWithADescription) {
    struct Case {
        std::string text;
        std::string description;
    };
    const Case cases[] = {
        {"", "empty string, expected a semantic version"},
        {"1", "unexpected end of input while parsing minor version number"},
        {"1.2", "unexpected end of input while parsing patch version number"},
        {"1.2.", "unexpected end of input while parsing patch version number"},
        {"v1.2.3", "unexpected character 'v' while parsing major version number"},
        {"01.2.3", "invalid leading zero in major version number"},
        {"1.02.3", "invalid leading zero in minor version number"},
        {"1.2.3.4", "unexpected character '.' after patch version number"},
        {" 1.2.3", "unexpected character ' ' while parsing major version number"},
        {"1.2.3 ", "unexpected character ' ' after patch version number"},
        {"1.2.3-", "unexpected end of input while parsing pre-release identifier"},
        {"1.2.3-01", "invalid leading zero in pre-release identifier"},
        {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
        {"1.2.3-a_b", "unexpected character '_' after pre-release identifier"},
        {"1.2.3+", "unexpected end of input while parsing build metadata"},
        {"1.2.3+a.", "unexpected end of input while parsing build metadata"},
        {"1.2.3+a+b", "unexpected character '+' after build metadata"},
        {"1.2.3\n", "unexpected character byte 0x0a after patch version number"},
        {"18446744073709551616.0.0", "value of major version number exceeds 18446744073709551615"},
    };
    for (const auto& c : cases) {
        auto version = parse_semantic_version(c.text);
        ASSERT_FALSE(version.has_value()) << c.text;
        EXPECT_EQ(version.error().description, c.description) << c.text;
    }
}

}  // namespace
}  // namespace veltrane::platform
