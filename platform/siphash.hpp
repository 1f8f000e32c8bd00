#pragma once

#include <cstdint>
#include <string_view>

namespace veltrane::platform {

// The two 64-bit output words of SipHash's 128-bit form, in output order.
struct SipHash128 {
    std::uint64_t h1 = 0;
    std::uint64_t h2 = 0;

    friend bool operator==(const SipHash128&, const SipHash128&) = default;
};

// SipHash-c-d with 128-bit output (Aumasson and Bernstein), keyed with k0 and k1 and taking
// the bytes of `data` as they are.
SipHash128 siphash_128(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                       std::uint64_t k1, std::string_view data);

// SipHash-1-3, the variant the asset tables hash their paths with.
inline SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view data) {
    return siphash_128(1, 3, k0, k1, data);
}

}  // namespace veltrane::platform
