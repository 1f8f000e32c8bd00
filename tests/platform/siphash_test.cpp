#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/siphash.hpp"

namespace veltrane::platform {
namespace {

// The reference key 00 01 .. 0f and messages 00 01 .. (length - 1) of the SipHash paper's
// reference code.
constexpr std::uint64_t k0 = 0x0706050403020100;
constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908;

std::string reference_message(std::size_t length) {
    std::string message;
    for (std::size_t i = 0; i < length; ++i)
        message.push_back(static_cast<char>(i));
    return message;
}

std::array<std::uint8_t, 16> output_bytes(SipHash128 hash) {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(hash.h1 >> (8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(hash.h2 >> (8 * i));
    }
    return bytes;
}

// SipHash-2-4 with 128-bit output, from the reference vectors: lengths around the 8-byte
// block boundary and the longest.
TEST(SipHash, MatchesSipHash24ReferenceVectorsThroughTheRoundParameters) {
    struct Case {
        std::size_t length;
        std::array<std::uint8_t, 16> expected;
    };
    const Case cases[] = {
        {0,
         {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02,
          0x93}},
        {1,
         {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc,
          0x45}},
        {7,
         {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0, 0x82,
          0x39}},
        {8,
         {0x3b, 0x62, 0xa9, 0xba, 0x62, 0x58, 0xf5, 0x61, 0x0f, 0x83, 0xe2, 0x64, 0xf3, 0x14, 0x97,
          0xb4}},
        {9,
         {0x26, 0x44, 0x99, 0x06, 0x0a, 0xd9, 0xba, 0xab, 0xc4, 0x7f, 0x8b, 0x02, 0xbb, 0x6d, 0x71,
          0xed}},
        {15,
         {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11, 0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf, 0xc3,
          0xd9}},
        {16,
         {0x6e, 0xe2, 0xa4, 0xca, 0x67, 0xb0, 0x54, 0xbb, 0xfd, 0x33, 0x15, 0xbf, 0x85, 0x23, 0x05,
          0x77}},
        {63,
         {0x51, 0x50, 0xd1, 0x77, 0x2f, 0x50, 0x83, 0x4a, 0x50, 0x3e, 0x06, 0x9a, 0x97, 0x3f, 0xbd,
          0x7c}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(output_bytes(siphash_128(2, 4, k0, k1, reference_message(c.length))), c.expected)
            << "length " << c.length;
    }
}

// The published SipHash-1-3 128-bit vector (the empty message under the reference key).
TEST(SipHash, MatchesThePublishedSipHash13Vector) {
    const std::array<std::uint8_t, 16> expected{231, 126, 188, 178, 39,  136, 165, 190,
                                                253, 98,  219, 106, 221, 48,  48,  1};
    EXPECT_EQ(output_bytes(siphash13_128(k0, k1, "")), expected);
}

TEST(SipHash, EveryKeyWordAndByteCounts) {
    const auto base = siphash13_128(0, 0xE207DE9EB6020399, "/index.html");
    EXPECT_NE(base, siphash13_128(1, 0xE207DE9EB6020399, "/index.html"));
    EXPECT_NE(base, siphash13_128(0, 0xE207DE9EB6020398, "/index.html"));
    EXPECT_NE(base, siphash13_128(0, 0xE207DE9EB6020399, "/index.htmL"));
    EXPECT_NE(base, siphash13_128(0, 0xE207DE9EB6020399, std::string("/index.html\0", 12)));
}

}  // namespace
}  // namespace veltrane::platform
