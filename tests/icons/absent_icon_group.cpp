// Stands in for the embedded icon group in a build that carries none.
#include "platform/gtk/window_icon_group.hpp"

namespace veltrane::platform {

std::span<const IconGroupImage> embedded_icon_group() {
    return {};
}

}  // namespace veltrane::platform
