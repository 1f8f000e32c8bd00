#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/siphash.hpp"

namespace veltrane::platform {

// A displacement pair (d1, d2) of a compile-time perfect-hash map.
struct Displacement {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// The three numbers a key's hash gives a perfect-hash map: g picks the displacement pair,
// f1 and f2 combine with it into the entry index.
struct PerfectHashes {
    std::uint32_t g = 0;
    std::uint32_t f1 = 0;
    std::uint32_t f2 = 0;
};

// SipHash-1-3 (128-bit form) over the key's bytes, keyed with 0 and the map's key.
inline PerfectHashes perfect_hashes(std::uint64_t map_key, std::string_view key) {
    const SipHash128 hash = siphash13_128(0, map_key, key);
    return {static_cast<std::uint32_t>(hash.h1 >> 32), static_cast<std::uint32_t>(hash.h1),
            static_cast<std::uint32_t>(hash.h2)};
}

// (d2 + f1 * d1 + f2) in 32-bit arithmetic, reduced to an entry index.
inline std::size_t displaced_index(PerfectHashes hashes, Displacement displacement,
                                   std::size_t entry_count) {
    const std::uint32_t mixed = displacement.d2 + hashes.f1 * displacement.d1 + hashes.f2;
    return mixed % entry_count;
}

// A read-only map from text keys, built at compile time so that every stored key reaches
// its own entry through its displacement pair. It refers to constant data and owns nothing.
template <class Value>
struct PerfectHashMap {
    using Entry = std::pair<std::string_view, Value>;

    std::uint64_t key = 0;
    std::span<const Displacement> displacements;
    std::span<const Entry> entries;

    // The value stored under exactly this key, or null. Allocates nothing.
    const Value* find(std::string_view k) const {
        if (displacements.empty() || entries.empty())
            return nullptr;
        const PerfectHashes hashes = perfect_hashes(key, k);
        const Displacement d = displacements[hashes.g % displacements.size()];
        const Entry& entry = entries[displaced_index(hashes, d, entries.size())];
        return entry.first == k ? &entry.second : nullptr;
    }
};

}  // namespace veltrane::platform
