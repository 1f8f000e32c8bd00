#include <gtest/gtest.h>

#include <string>

#include "platform/glob.hpp"

namespace veltrane::platform {
namespace {

TEST(GlobPattern, MatchesLabels) {
    struct Case {
        std::string pattern;
        std::string label;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "Main", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"main*", "main", true},
        {"main*", "main-settings", true},
        {"*-settings", "main-settings", true},
        {"*-settings", "main-settings-2", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXcYb", false},
        {"win-?", "win-1", true},
        {"win-?", "win-", false},
        {"win-?", "win-12", false},
        {"?", "\xc3\xa9", true},  // one character, two bytes
        {"win-[0-9]", "win-7", true},
        {"win-[0-9]", "win-x", false},
        {"win-[!0-9]", "win-x", true},
        {"win-[!0-9]", "win-7", false},
        {"[]]", "]", true},
        {"[ab", "[ab", true},  // no closing bracket: literal
        {"\\*", "*", true},
        {"\\*", "x", false},
        {"", "", true},
        {"", "main", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobPattern(c.pattern).matches(c.label), c.matches)
            << c.pattern << " against " << c.label;
    }
}

TEST(GlobPattern, BacktracksWithoutBlowingUp) {
    const std::string label(5000, 'a');
    EXPECT_FALSE(GlobPattern("*a*a*a*a*a*b").matches(label));
    EXPECT_TRUE(GlobPattern("*a*a*a*a*a*").matches(label));
}

}  // namespace
}  // namespace veltrane::platform
