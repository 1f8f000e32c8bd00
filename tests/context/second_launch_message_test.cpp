#include <gtest/gtest.h>

#include <string>

#include "src/second_launch_message.hpp"

namespace veltrane {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using namespace std::string_literals;

TEST(SecondLaunchMessage, EncodesTheDirectoryThenEachArgumentAfterANul) {
    struct Case {
        SecondLaunchMessage message;
        std::string payload;
    };
    const Case cases[] = {
        {{"C:\\Users\\ana", {"C:\\Veltrane\\veltrane.exe", "https://example.com/a?b=c"}},
         "C:\\Users\\ana\0C:\\Veltrane\\veltrane.exe\0https://example.com/a?b=c"s},
        {{"", {"veltrane"}}, "\0veltrane"s},
        {{"/home/ana", {}}, "/home/ana"},
        {{"/tmp", {"", "x"}}, "/tmp\0\0x"s},
        {{"/caf\xC3\xA9", {"bad\xFFtail"}}, "/caf\xC3\xA9\0bad\xEF\xBF\xBDtail"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_second_launch_payload(c.message), c.payload);
    }
}

TEST(SecondLaunchMessage, DecodesBothAcceptedTypes) {
    struct Case {
        std::uint64_t type;
        std::string payload;
        SecondLaunchMessage expected;
    };
    const Case cases[] = {
        {1543,
         "/home/ana\0/usr/bin/veltrane\0--flag\0file name.txt"s,
         {"/home/ana", {"/usr/bin/veltrane", "--flag", "file name.txt"}}},
        {1543, "\0/usr/bin/veltrane"s, {"", {"/usr/bin/veltrane"}}},
        {1543, "", {"", {}}},
        {1543, "/tmp\0\0"s, {"/tmp", {"", ""}}},
        {1543, "/tmp\0a|b"s, {"/tmp", {"a|b"}}},
        {1542,
         "/home/ana|/usr/bin/veltrane|--flag",
         {"/home/ana", {"/usr/bin/veltrane", "--flag"}}},
        {1542, "/home/ana|veltrane\0ignored|after the first NUL"s, {"/home/ana", {"veltrane"}}},
        {1542, "|veltrane", {"", {"veltrane"}}},
        {1542, "", {"", {}}},
        {1542, "\0veltrane"s, {"", {}}},
        {1543,
         "\xC3\x28\0\xE2\x82\0\xF0\x9F\x98\x80"s,
         {"\xEF\xBF\xBD(", {"\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}}},
        {1542, "\xFF|ok", {"\xEF\xBF\xBD", {"ok"}}},
    };
    for (const auto& c : cases) {
        const auto message = decode_second_launch_payload(c.type, bytes_of(c.payload));
        ASSERT_TRUE(message.has_value()) << c.type << " " << c.payload;
        EXPECT_EQ(*message, c.expected) << c.type << " " << c.payload;
    }
}

TEST(SecondLaunchMessage, IgnoresEveryOtherType) {
    const std::string payload = "/home/ana\0veltrane"s;
    for (const std::uint64_t type : {0ull, 1541ull, 1544ull, 1543ull + (1ull << 32)}) {
        EXPECT_FALSE(decode_second_launch_payload(type, bytes_of(payload)).has_value()) << type;
    }
}

TEST(SecondLaunchMessage, EncodedPayloadDecodesToTheSameMessage) {
    const SecondLaunchMessage message{
        "C:\\Program Files\\Veltrane",
        {"veltrane.exe", "", "mailto:ana@example.com", "\xE2\x82\xAC"}};
    const std::string payload = encode_second_launch_payload(message);
    EXPECT_EQ(decode_second_launch_payload(second_launch_type, bytes_of(payload)), message);
}

}  // namespace
}  // namespace veltrane
