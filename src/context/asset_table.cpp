#include "src/context/asset_table.hpp"

#include "platform/brotli.hpp"

namespace veltrane {

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
    const auto* stream = assets.find(key);
    if (stream == nullptr)
        return std::nullopt;
    return platform::brotli_decode(*stream);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> EmbeddedAssetTable::iter()
    const {
    return {assets.entries.begin(), assets.entries.end()};
}

std::vector<platform::CspHash> EmbeddedAssetTable::csp_hashes(std::string_view html_path) const {
    std::vector<platform::CspHash> hashes(global_hashes.begin(), global_hashes.end());
    if (const auto* own = html_hashes.find(html_path)) {
        hashes.insert(hashes.end(), own->begin(), own->end());
    }
    return hashes;
}

}  // namespace veltrane
