#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::platform::gtk {

// Which frame a navigation belongs to.
enum class FramePlace { Top, Inner };

// The navigations that the page-side watcher reported, waiting for the engine's decision on
// them. The watcher's report always comes before the decision for the same address, so a
// decision takes the oldest report of its address; reports left unclaimed (a page that
// cancelled its own navigation, or kept it inside the document) are dropped once a later
// report is claimed or once they are too old to belong to any decision still to come.
class FrameReports {
  public:
    using Clock = std::chrono::steady_clock;

    // A report as the watcher sends it: "top " or "frame " followed by the address.
    void record(std::string_view message, Clock::time_point now = Clock::now());
    // Where the navigation to this address was reported from, if it was.
    std::optional<FramePlace> take(std::string_view address, Clock::time_point now = Clock::now());

  private:
    struct Report {
        FramePlace place;
        std::string address;
        Clock::time_point when;
    };
    void drop_stale(Clock::time_point now);

    std::deque<Report> pending_;
};

}  // namespace veltrane::platform::gtk
