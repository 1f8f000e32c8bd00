#include "tools/asset_table_builder.hpp"

#include <algorithm>
#include <numeric>
#include <set>

#include <brotli/encode.h>

namespace veltrane::tools {

namespace {

// Keys per displacement pair on average: fewer pairs keep the table small, more make the
// search quicker.
constexpr std::size_t keys_per_pair = 5;

std::string hex_byte(std::uint8_t byte) {
    constexpr char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0xF];
}

// A C++ string literal for arbitrary bytes; octal escapes never run into the next character.
std::string string_literal(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte >= 0x20 && byte < 0x7F && c != '?') {
            literal += c;
        } else {
            literal += '\\';
            literal += static_cast<char>('0' + (byte >> 6));
            literal += static_cast<char>('0' + ((byte >> 3) & 7));
            literal += static_cast<char>('0' + (byte & 7));
        }
    }
    return literal + "\"";
}

}  // namespace

std::expected<PerfectHashLayout, std::string> find_perfect_hash_layout(
    std::uint64_t map_key, std::span<const std::string> keys) {
    const std::size_t n = keys.size();
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != n) {
        return std::unexpected("the keys are not distinct");
    }
    PerfectHashLayout layout;
    if (n == 0)
        return layout;

    std::vector<platform::PerfectHashes> hashes;
    hashes.reserve(n);
    for (const auto& key : keys)
        hashes.push_back(platform::perfect_hashes(map_key, key));

    const std::size_t pair_count = (n + keys_per_pair - 1) / keys_per_pair;
    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t i = 0; i < n; ++i)
        buckets[hashes[i].g % pair_count].push_back(i);
    // The fullest buckets are placed first, while most entries are still free.
    std::vector<std::size_t> bucket_order(pair_count);
    std::iota(bucket_order.begin(), bucket_order.end(), 0);
    std::stable_sort(bucket_order.begin(), bucket_order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    constexpr std::size_t free_slot = static_cast<std::size_t>(-1);
    layout.order.assign(n, free_slot);
    layout.displacements.resize(pair_count);
    // Slots taken by the pair under trial, marked with the trial's number.
    std::vector<std::uint64_t> trial_of(n, 0);
    std::uint64_t trial = 0;
    std::vector<std::size_t> slots;

    for (const std::size_t bucket : bucket_order) {
        bool placed = buckets[bucket].empty();
        for (std::uint64_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint64_t d2 = 0; d2 < n && !placed; ++d2) {
                const platform::Displacement d{static_cast<std::uint32_t>(d1),
                                               static_cast<std::uint32_t>(d2)};
                ++trial;
                slots.clear();
                bool fits = true;
                for (const std::size_t key : buckets[bucket]) {
                    const std::size_t slot = platform::displaced_index(hashes[key], d, n);
                    if (layout.order[slot] != free_slot || trial_of[slot] == trial) {
                        fits = false;
                        break;
                    }
                    trial_of[slot] = trial;
                    slots.push_back(slot);
                }
                if (!fits)
                    continue;
                for (std::size_t k = 0; k < slots.size(); ++k) {
                    layout.order[slots[k]] = buckets[bucket][k];
                }
                layout.displacements[bucket] = d;
                placed = true;
            }
        }
        if (!placed) {
            return std::unexpected("no displacement pair places the keys of one bucket");
        }
    }
    return layout;
}

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> out(std::max<std::size_t>(
        BrotliEncoderMaxCompressedSize(content.size()), content.size() + 1024));
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, content.size(),
                               content.data(), &size, out.data())) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string asset_table_source(std::uint64_t map_key, std::span<const StoredAsset> assets,
                               std::span<const platform::Displacement> displacements,
                               std::string_view function_name) {
    const std::string key = "0x" + [&] {
        constexpr char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (int shift = 60; shift >= 0; shift -= 4)
            hex += digits[(map_key >> shift) & 0xF];
        return hex;
    }();

    std::string out =
        "// Generated from the web content folder when the program is built; do not edit.\n"
        "#include <cstdint>\n\n"
        "#include \"src/context/asset_table.hpp\"\n\n"
        "namespace veltrane {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out += "constexpr std::uint8_t asset_" + std::to_string(i) + "[] = {";
        const auto& bytes = assets[i].compressed;
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            out += (b % 12 == 0) ? "\n    " : " ";
            out += hex_byte(bytes[b]) + ",";
        }
        out += "\n};\n\n";
    }
    std::string displacement_span = "{}";
    if (!displacements.empty()) {
        out += "constexpr platform::Displacement displacements[] = {\n";
        for (const auto& d : displacements) {
            out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
        }
        out += "};\n\n";
        displacement_span = "displacements";
    }
    std::string entry_span = "{}";
    if (!assets.empty()) {
        out += "constexpr EmbeddedAssetTable::AssetMap::Entry entries[] = {\n";
        for (std::size_t i = 0; i < assets.size(); ++i) {
            out +=
                "    {" + string_literal(assets[i].path) + ", asset_" + std::to_string(i) + "},\n";
        }
        out += "};\n\n";
        entry_span = "entries";
    }
    out += "}  // namespace\n\n";
    out += "EmbeddedAssetTable " + std::string(function_name) + "() {\n";
    out += "    return EmbeddedAssetTable({" + key + "u, " + displacement_span + ", " + entry_span +
           "}, {}, {" + key + "u, {}, {}});\n";
    out += "}\n\n}  // namespace veltrane\n";
    return out;
}

}  // namespace veltrane::tools
