#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace veltrane::platform::gtk {

// Addresses announced just before the engine decides on them, each taken once by the decision
// it explains. Announcements come in the order of their decisions, so taking one also drops
// those before it (their navigations never came, or were the same one started again); an
// announcement expires after a few seconds, and only the latest few wait, so a page that keeps
// announcing cannot grow the queue.
class AnnouncedAddresses {
  public:
    using Clock = std::chrono::steady_clock;

    void announce(std::string address, Clock::time_point now);
    // True, once, when this address was announced and has not expired.
    bool take(std::string_view address, Clock::time_point now);
    // True when some announcement is still waiting for its decision.
    bool any(Clock::time_point now);

  private:
    struct Announced {
        std::string address;
        Clock::time_point when;
    };
    void drop_stale(Clock::time_point now);

    std::deque<Announced> waiting_;
};

}  // namespace veltrane::platform::gtk
