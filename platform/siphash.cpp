#include "platform/siphash.hpp"

#include <bit>

namespace veltrane::platform {

namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void rounds(int count) {
        for (int i = 0; i < count; ++i)
            round();
    }

    void compress(std::uint64_t m, int count) {
        v3 ^= m;
        rounds(count);
        v0 ^= m;
    }
};

// Little-endian load of up to eight bytes.
std::uint64_t load(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return value;
}

}  // namespace

SipHash128 siphash_128(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                       std::uint64_t k1, std::string_view data) {
    State s{k0 ^ 0x736f6d6570736575, k1 ^ 0x646f72616e646f6d, k0 ^ 0x6c7967656e657261,
            k1 ^ 0x7465646279746573};
    s.v1 ^= 0xee;  // the 128-bit form's domain separation

    const std::size_t whole = data.size() - data.size() % 8;
    for (std::size_t i = 0; i < whole; i += 8)
        s.compress(load(data.substr(i, 8)), compression_rounds);
    s.compress(load(data.substr(whole)) | (std::uint64_t{data.size() & 0xFF} << 56),
               compression_rounds);

    s.v2 ^= 0xee;
    s.rounds(finalization_rounds);
    const std::uint64_t h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    s.rounds(finalization_rounds);
    const std::uint64_t h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return {h1, h2};
}

}  // namespace veltrane::platform
