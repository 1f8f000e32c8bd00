#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace veltrane::platform {

// The per-launch key that page-to-native requests carry: 16 bytes from the system's random
// source, written as 20 characters of Z85.
std::string make_invoke_key();
std::string z85_encode(const std::array<std::uint8_t, 16>& bytes);

}  // namespace veltrane::platform
