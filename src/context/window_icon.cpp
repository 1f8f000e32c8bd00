#include "src/context/window_icon.hpp"

#include <algorithm>
#include <utility>

namespace veltrane {
namespace {

constexpr std::size_t bytes_per_pixel = 4;
constexpr std::uint32_t fallback_icon_side = 32;

std::uint32_t side_from_metric(int metric) {
    return metric > 0 ? static_cast<std::uint32_t>(metric) : fallback_icon_side;
}

}  // namespace

IconSize icon_size_from_metrics(platform::IconMetrics metrics) {
    return {side_from_metric(metrics.width), side_from_metric(metrics.height)};
}

bool every_alpha_is_zero(std::span<const std::uint8_t> pixels) {
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += bytes_per_pixel) {
        if (pixels[alpha] != 0) {
            return false;
        }
    }
    return true;
}

void apply_mask_alpha(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask) {
    const std::size_t count = std::min(pixels.size(), mask.size()) / bytes_per_pixel;
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i * bytes_per_pixel + 3] = mask[i * bytes_per_pixel] == 0 ? 255 : 0;
    }
}

void swap_blue_and_red(std::span<std::uint8_t> pixels) {
    for (std::size_t i = 0; i + bytes_per_pixel <= pixels.size(); i += bytes_per_pixel) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

std::expected<DefaultWindowIcon, platform::WindowIconError> read_window_icon(
    platform::WindowIconSource& source) {
    const IconSize size = icon_size_from_metrics(source.large_icon_metrics());
    auto icon = source.load(size.width, size.height);
    if (!icon) {
        return std::unexpected(std::move(icon.error()));
    }
    auto pixels = (*icon)->read_colour();
    if (!pixels) {
        return std::unexpected(std::move(pixels.error()));
    }
    if (every_alpha_is_zero(*pixels)) {
        auto mask = (*icon)->read_mask();
        if (!mask) {
            return std::unexpected(std::move(mask.error()));
        }
        apply_mask_alpha(*pixels, *mask);
    }
    swap_blue_and_red(*pixels);
    icon->reset();
    return DefaultWindowIcon{std::move(*pixels), size.width, size.height};
}

std::optional<DefaultWindowIcon> load_default_window_icon() {
    auto source = platform::make_window_icon_source();
    auto icon = read_window_icon(*source);
    if (!icon) {
        return std::nullopt;
    }
    return std::move(*icon);
}

}  // namespace veltrane
