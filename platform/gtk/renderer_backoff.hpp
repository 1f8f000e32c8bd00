#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace veltrane::platform::gtk {

// What follows the end of a web view's web process: a reload after a pause, of the last
// address the window showed or of its start address.
struct RendererReload {
    std::chrono::milliseconds delay;
    bool from_start_address;
};

// Keeps a page that brings its web process down again and again from becoming a loop of
// reloads. The first end of a series reloads the last address at once; the next ones reload
// the start address after a growing pause, in case the last page is what ends its process;
// after that the series is given up. An end more than `series_gap` after the one before it
// starts a new series.
class RendererBackoff {
  public:
    static constexpr std::chrono::seconds series_gap{60};
    static constexpr std::chrono::milliseconds pauses[] = {std::chrono::milliseconds(0),
                                                           std::chrono::milliseconds(1000),
                                                           std::chrono::milliseconds(3000)};

    // The reload for an end at `now`, or nothing when the series is given up.
    std::optional<RendererReload> on_end(std::chrono::steady_clock::time_point now);

  private:
    std::optional<std::chrono::steady_clock::time_point> last_end_;
    std::size_t ends_in_series_ = 0;
};

}  // namespace veltrane::platform::gtk
