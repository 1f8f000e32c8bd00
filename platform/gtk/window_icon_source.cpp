// The default window icon on Linux: the image of the executable's icon group that Windows would
// pick at the large-icon size, decoded from the PNG the build embeds.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gtk/window_icon_group.hpp"

namespace veltrane::platform {
namespace {

// The large-icon size of a Windows desktop at 100 % scale.
constexpr IconMetrics large_icon_metrics_value{32, 32};

// No system error code stands behind a failed decode; this is the HRESULT for invalid data.
constexpr std::uint32_t invalid_data = 0x8007000D;

// Decodes strictly: a truncated or damaged image is an error, never a partly filled one.
std::expected<IconPixels, WindowIconError> decode_png_as_bgra(std::span<const std::uint8_t> png,
                                                              std::uint32_t width,
                                                              std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return std::unexpected(WindowIconError{invalid_data, image.message});
    }
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return std::unexpected(
            WindowIconError{invalid_data, "the icon image does not match its entry"});
    }
    // Straight alpha, since the output is 8-bit sRGB.
    image.format = PNG_FORMAT_BGRA;
    IconPixels bgra(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        return std::unexpected(WindowIconError{invalid_data, image.message});
    }
    return bgra;
}

// The decoded image, handed out the way GDI hands out an icon's bitmaps.
class DecodedIcon final : public SystemIcon {
  public:
    explicit DecodedIcon(IconPixels bgra) : bgra_(std::move(bgra)) {}

    std::expected<IconPixels, WindowIconError> read_colour() override { return bgra_; }

    std::expected<IconPixels, WindowIconError> read_mask() override {
        IconPixels mask(bgra_.size());
        for (std::size_t i = 0; i + 4 <= bgra_.size(); i += 4) {
            std::memset(&mask[i], bgra_[i + 3] == 0 ? 255 : 0, 4);
        }
        return mask;
    }

  private:
    IconPixels bgra_;
};

class IconGroupSource final : public WindowIconSource {
  public:
    explicit IconGroupSource(std::span<const IconGroupImage> group) : group_(group) {}

    IconMetrics large_icon_metrics() override { return large_icon_metrics_value; }

    std::expected<std::unique_ptr<SystemIcon>, WindowIconError> load(
        std::uint32_t width, std::uint32_t height) override {
        auto image = std::ranges::find_if(group_, [&](const IconGroupImage& candidate) {
            return candidate.width == width && candidate.height == height;
        });
        if (image == group_.end()) {
            // ERROR_RESOURCE_TYPE_NOT_FOUND, as for an executable without an icon group.
            return std::unexpected(WindowIconError{0x80070715, "no icon image of this size"});
        }
        auto bgra = decode_png_as_bgra(image->png, width, height);
        if (!bgra) {
            return std::unexpected(std::move(bgra.error()));
        }
        return std::make_unique<DecodedIcon>(std::move(*bgra));
    }

  private:
    std::span<const IconGroupImage> group_;
};

}  // namespace

std::unique_ptr<WindowIconSource> make_icon_group_source(std::span<const IconGroupImage> group) {
    return std::make_unique<IconGroupSource>(group);
}

std::unique_ptr<WindowIconSource> make_window_icon_source() {
    return make_icon_group_source(embedded_icon_group());
}

}  // namespace veltrane::platform
