#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "platform/window_icon_source.hpp"

namespace veltrane {

// The icon that every window created without one of its own gets: RGBA pixels, top row first,
// straight (not premultiplied) alpha.
struct DefaultWindowIcon {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const DefaultWindowIcon&, const DefaultWindowIcon&) = default;
};

struct IconSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const IconSize&, const IconSize&) = default;
};

// The size to load at: a metric of 0 or less (a system that reports none) becomes 32, each
// dimension on its own.
IconSize icon_size_from_metrics(platform::IconMetrics metrics);

// True when no pixel carries any alpha, which holds for an empty buffer too: the icon then keeps
// its transparency in its mask alone.
bool every_alpha_is_zero(std::span<const std::uint8_t> pixels);

// Takes each pixel's alpha from its mask pixel: 255 where the mask's first byte is 0 (black,
// opaque), 0 otherwise. Only the pixels that both buffers hold are touched.
void apply_mask_alpha(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask);

// Turns blue, green, red, alpha pixels into red, green, blue, alpha; a trailing partial pixel
// stays as it is.
void swap_blue_and_red(std::span<std::uint8_t> pixels);

// Reads the icon from a source: size, load, colour pixels, the mask when the colour has no
// alpha, byte order. The system icon is released before this returns, on every path.
std::expected<DefaultWindowIcon, platform::WindowIconError> read_window_icon(
    platform::WindowIconSource& source);

// The program's own icon, or nothing when it cannot be read; a failure is not reported, since
// a window without our icon is still a working window.
std::optional<DefaultWindowIcon> load_default_window_icon();

}  // namespace veltrane
