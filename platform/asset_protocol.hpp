#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.hpp"

namespace veltrane::platform {

// The framework's own origin, on which the asset protocol answers from the compiled-in assets.
inline constexpr std::string_view local_origin = "veltrane://localhost";

struct AssetResponse {
    std::vector<std::uint8_t> body;
    std::string mime_type;
};

// The request path of an address on the local origin: cut before the first "?" or "#", the
// rest after the local origin (empty for an address that does not start with it), one
// trailing "/" dropped, percent-decoded with invalid UTF-8 replaced.
std::string asset_request_path(std::string_view request_url);

// The asset key of a path: "/" followed by the path's parts, which "/" and "\" both separate,
// joined with "/". "." and ".." parts stay as they are.
std::string asset_key(std::string_view path);

// The keys tried for a request path, in order: the path itself, with ".html", with
// "/index.html", and "index.html". An empty path is "index.html"; otherwise one leading "/"
// is dropped first.
std::array<std::string, 4> asset_keys(std::string_view request_path);

// The first asset that one of the request's keys finds, with its content type; absent when
// none does, which the protocol answers with "asset not found: " and the request path.
std::optional<AssetResponse> serve_asset(const Assets& assets, std::string_view request_url);

}  // namespace veltrane::platform
