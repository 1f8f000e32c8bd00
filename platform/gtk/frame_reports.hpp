#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::platform::gtk {

// What the watcher in the page's frames reported, waiting for the engine's decisions. Only
// the top frame's watcher announces navigations; every frame's watcher reports the user's
// activations (a real pointer press or key press in its document), so the latest one says in
// which document the user last acted. No report of a frame can make a navigation the top
// frame's.
class FrameReports {
  public:
    using Clock = std::chrono::steady_clock;

    // A report as the watcher sends it: "navigate " followed by the address, "activation top"
    // or "activation frame". Anything else is dropped.
    void record(std::string_view message, Clock::time_point now = Clock::now());
    // True, once, when the top frame announced a navigation to this address.
    bool take_top_navigation(std::string_view address, Clock::time_point now = Clock::now());
    // True when the user's latest activation, recent enough to start a navigation, was in the
    // top frame's document.
    bool last_activation_in_top(Clock::time_point now = Clock::now()) const;

  private:
    struct Announced {
        std::string address;
        Clock::time_point when;
    };
    struct Activation {
        bool in_top;
        Clock::time_point when;
    };
    void drop_stale(Clock::time_point now);

    std::deque<Announced> announced_;
    std::optional<Activation> last_activation_;
};

}  // namespace veltrane::platform::gtk
