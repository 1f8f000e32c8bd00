#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/window_icon_source.hpp"

namespace veltrane::platform {

// One image of the program's icon group as the icon file holds it: PNG bytes and the size that
// the file's directory gives for them.
struct IconGroupImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> png;
};

// The images of icons/icon.ico, embedded by the build.
std::span<const IconGroupImage> embedded_icon_group();

// A source that serves the group's image of the requested size, decoded.
std::unique_ptr<WindowIconSource> make_icon_group_source(std::span<const IconGroupImage> group);

}  // namespace veltrane::platform
