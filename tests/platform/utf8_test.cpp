#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.hpp"

namespace veltrane::platform {
namespace {

using namespace std::string_literals;

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD.
TEST(Utf8, ReplacesIllFormedSequencesByMaximalSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain ascii\0nul"s, "plain ascii\0nul"s},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x80", r},
        {"\xBF\x80", r + r},
        {"\xC0\xAF", r + r},                  // overlong
        {"\xE0\x80\xAF", r + r + r},          // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xF5\x80", r + r},
        {"\xE2\x82", r},         // truncated at the end
        {"\xE2\x82x", r + "x"},  // truncated before another character
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98\xC3\xA9", r + "\xC3\xA9"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace veltrane::platform
