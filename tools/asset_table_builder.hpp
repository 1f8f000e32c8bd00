#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/perfect_hash.hpp"

namespace veltrane::tools {

// Where each key of a perfect-hash map sits: the displacement pairs, and for each entry
// position the index of the key stored there.
struct PerfectHashLayout {
    std::vector<platform::Displacement> displacements;
    std::vector<std::size_t> order;
};

// Searches displacement pairs under which every key reaches an entry of its own. The keys
// must be distinct.
std::expected<PerfectHashLayout, std::string> find_perfect_hash_layout(
    std::uint64_t map_key, std::span<const std::string> keys);

// Brotli at its highest quality with a 22-bit window; small files become one last
// meta-block.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> content);

struct StoredAsset {
    std::string path;
    std::vector<std::uint8_t> compressed;
};

// C++ source that defines `veltrane::EmbeddedAssetTable <function_name>()` over the assets,
// which must already be in entry order.
std::string asset_table_source(std::uint64_t map_key, std::span<const StoredAsset> assets,
                               std::span<const platform::Displacement> displacements,
                               std::string_view function_name);

}  // namespace veltrane::tools
