#include "platform/gtk/announced_addresses.hpp"

#include <algorithm>

namespace veltrane::platform::gtk {

namespace {

// An announcement and its decision are a few milliseconds apart; one older than this belongs
// to a navigation that never came. It is also how long the engine lets a user's activation
// start a navigation.
constexpr auto lifetime = std::chrono::seconds(5);
constexpr std::size_t most_waiting = 64;

}  // namespace

void AnnouncedAddresses::announce(std::string address, Clock::time_point now) {
    drop_stale(now);
    if (waiting_.size() == most_waiting)
        waiting_.pop_front();
    waiting_.push_back({std::move(address), now});
}

bool AnnouncedAddresses::take(std::string_view address, Clock::time_point now) {
    drop_stale(now);
    // The latest: the same address announced twice is one navigation started again.
    auto match =
        std::ranges::find(waiting_.rbegin(), waiting_.rend(), address, &Announced::address);
    if (match == waiting_.rend())
        return false;
    waiting_.erase(waiting_.begin(), match.base());
    return true;
}

bool AnnouncedAddresses::any(Clock::time_point now) {
    drop_stale(now);
    return !waiting_.empty();
}

void AnnouncedAddresses::drop_stale(Clock::time_point now) {
    while (!waiting_.empty() && now - waiting_.front().when > lifetime)
        waiting_.pop_front();
}

}  // namespace veltrane::platform::gtk
