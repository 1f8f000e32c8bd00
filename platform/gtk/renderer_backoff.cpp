#include "platform/gtk/renderer_backoff.hpp"

#include <iterator>

namespace veltrane::platform::gtk {

std::optional<RendererReload> RendererBackoff::on_end(std::chrono::steady_clock::time_point now) {
    if (!last_end_ || now - *last_end_ > series_gap)
        ends_in_series_ = 0;
    last_end_ = now;
    const std::size_t index = ends_in_series_++;
    if (index >= std::size(pauses))
        return std::nullopt;
    return RendererReload{.delay = pauses[index], .from_start_address = index > 0};
}

}  // namespace veltrane::platform::gtk
