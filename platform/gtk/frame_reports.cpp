#include "platform/gtk/frame_reports.hpp"

#include <algorithm>

namespace veltrane::platform::gtk {

namespace {

// A report and its decision are a few milliseconds apart; an announcement older than this
// belongs to a navigation that never asked. It is also how long the engine lets a user's
// activation start a navigation.
constexpr auto report_lifetime = std::chrono::seconds(5);
// A page cannot grow the queue without bound by cancelling its own navigations.
constexpr std::size_t most_pending = 64;

}  // namespace

void FrameReports::record(std::string_view message, Clock::time_point now) {
    if (message == "activation top" || message == "activation frame") {
        last_activation_ = Activation{.in_top = message == "activation top", .when = now};
        return;
    }
    if (!message.starts_with("navigate "))
        return;
    message.remove_prefix(9);
    drop_stale(now);
    if (announced_.size() == most_pending)
        announced_.pop_front();
    announced_.push_back({std::string(message), now});
}

bool FrameReports::take_top_navigation(std::string_view address, Clock::time_point now) {
    drop_stale(now);
    auto match = std::ranges::find(announced_, address, &Announced::address);
    if (match == announced_.end())
        return false;
    // Announcements come in the order of their decisions: older unclaimed ones were cancelled
    // by the page.
    announced_.erase(announced_.begin(), match + 1);
    return true;
}

bool FrameReports::last_activation_in_top(Clock::time_point now) const {
    return last_activation_ && last_activation_->in_top &&
           now - last_activation_->when <= report_lifetime;
}

void FrameReports::drop_stale(Clock::time_point now) {
    while (!announced_.empty() && now - announced_.front().when > report_lifetime)
        announced_.pop_front();
}

}  // namespace veltrane::platform::gtk
