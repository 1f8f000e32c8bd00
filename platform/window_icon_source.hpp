#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::platform {

// Why the program's own icon could not be read: the system's HRESULT and a text.
struct WindowIconError {
    std::uint32_t code = 0;
    std::string message;
};

using IconPixels = std::vector<std::uint8_t>;

// The program's icon as the system loaded it at one size. It holds the system's handles on the
// icon and releases them when destroyed.
class SystemIcon {
  public:
    virtual ~SystemIcon() = default;
    // The colour image: width * height pixels, top row first, each in the byte order blue,
    // green, red, alpha (the order GDI hands pixels out in).
    virtual std::expected<IconPixels, WindowIconError> read_colour() = 0;
    // The transparency mask in the same layout: black pixels are opaque, white transparent.
    virtual std::expected<IconPixels, WindowIconError> read_mask() = 0;
};

// The system's large-icon size as it reports it, before any correction.
struct IconMetrics {
    int width = 0;
    int height = 0;
};

// Where the default window icon comes from: the system's side of the loader.
class WindowIconSource {
  public:
    virtual ~WindowIconSource() = default;
    virtual IconMetrics large_icon_metrics() = 0;
    // Loads the program's own icon at this size.
    virtual std::expected<std::unique_ptr<SystemIcon>, WindowIconError> load(
        std::uint32_t width, std::uint32_t height) = 0;
};

// This backend's source: the executable's icon group on Windows, the images embedded from the
// same icon file elsewhere.
std::unique_ptr<WindowIconSource> make_window_icon_source();

}  // namespace veltrane::platform
