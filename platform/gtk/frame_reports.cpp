#include "platform/gtk/frame_reports.hpp"

#include <algorithm>

namespace veltrane::platform::gtk {

namespace {

// A report and its decision are a few milliseconds apart; a report older than this belongs to
// a navigation that never asked.
constexpr auto report_lifetime = std::chrono::seconds(5);
// A page cannot grow the queue without bound by cancelling its own navigations.
constexpr std::size_t most_pending = 64;

}  // namespace

void FrameReports::record(std::string_view message, Clock::time_point now) {
    FramePlace place;
    if (message.starts_with("top ")) {
        place = FramePlace::Top;
        message.remove_prefix(4);
    } else if (message.starts_with("frame ")) {
        place = FramePlace::Inner;
        message.remove_prefix(6);
    } else {
        return;
    }
    drop_stale(now);
    if (pending_.size() == most_pending)
        pending_.pop_front();
    pending_.push_back({place, std::string(message), now});
}

std::optional<FramePlace> FrameReports::take(std::string_view address, Clock::time_point now) {
    drop_stale(now);
    auto match = std::ranges::find(pending_, address, &Report::address);
    if (match == pending_.end())
        return std::nullopt;
    const FramePlace place = match->place;
    pending_.erase(pending_.begin(), match + 1);
    return place;
}

void FrameReports::drop_stale(Clock::time_point now) {
    while (!pending_.empty() && now - pending_.front().when > report_lifetime)
        pending_.pop_front();
}

}  // namespace veltrane::platform::gtk
