#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/assets.hpp"
#include "platform/perfect_hash.hpp"

namespace veltrane {

// The compiled-in web content: every asset Brotli-compressed under its path ("/" followed by
// the path's parts separated by "/"), with the content-security hashes of its HTML pages.
// The table refers to constant data of the program and owns none of it, so copies are cheap
// and share nothing that can change.
class EmbeddedAssetTable final : public platform::Assets {
  public:
    using AssetMap = platform::PerfectHashMap<std::span<const std::uint8_t>>;
    using CspHashMap = platform::PerfectHashMap<std::span<const platform::CspHash>>;

    EmbeddedAssetTable(AssetMap assets, std::span<const platform::CspHash> global_hashes,
                       CspHashMap html_hashes)
        : assets(assets), global_hashes(global_hashes), html_hashes(html_hashes) {}

    // Nothing to prepare: the content is decoded on each request.
    void setup(platform::App&) override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override;
    std::vector<platform::CspHash> csp_hashes(std::string_view html_path) const override;

    AssetMap assets;
    std::span<const platform::CspHash> global_hashes;
    CspHashMap html_hashes;
};

}  // namespace veltrane
