#include "platform/invoke_key.hpp"

#include <random>
#include <string_view>

namespace veltrane::platform {

std::string z85_encode(const std::array<std::uint8_t, 16>& bytes) {
    constexpr std::string_view alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::string text;
    text.reserve(20);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        for (int j = 4; j >= 0; --j) {
            group[j] = alphabet[value % 85];
            value /= 85;
        }
        text.append(group, 5);
    }
    return text;
}

std::string make_invoke_key() {
    std::random_device source;  // the system's random source on every supported platform
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = source();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    return z85_encode(bytes);
}

}  // namespace veltrane::platform
