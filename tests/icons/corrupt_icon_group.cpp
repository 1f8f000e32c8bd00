// Stands in for the embedded icon group in a build whose 32-pixel image is damaged: a PNG
// signature and header followed by no image data.
#include "platform/gtk/window_icon_group.hpp"

namespace veltrane::platform {
namespace {

constexpr std::uint8_t damaged_png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,   0, 0, 13,
                                        'I',  'H', 'D', 'R', 0,    0,    0,    32,   0,   0, 0, 32,
                                        8,    6,   0,   0,   0,    0x73, 0x7a, 0x7a, 0xf4};
constexpr IconGroupImage images[] = {{32, 32, damaged_png}};

}  // namespace

std::span<const IconGroupImage> embedded_icon_group() {
    return images;
}

}  // namespace veltrane::platform
