#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace veltrane::platform {

// Decodes one complete Brotli stream (RFC 7932) into a new buffer. A stream that is
// malformed, ends early or is followed by further bytes gives nothing.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace veltrane::platform
