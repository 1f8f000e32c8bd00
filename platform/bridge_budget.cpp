#include "platform/bridge_budget.hpp"

namespace veltrane::platform {

std::optional<std::uint64_t> BridgeBudget::reserve(std::size_t bytes, Clock::time_point now) {
    while (!tickets_.empty() && now - tickets_.begin()->second.given_at >= bridge_ticket_lifetime) {
        release(tickets_.begin()->first);
    }
    if (bytes > bridge_in_flight_budget - in_flight_) {
        return std::nullopt;
    }
    const std::uint64_t ticket = next_ticket_++;
    tickets_.emplace(ticket, Room{.bytes = bytes, .given_at = now});
    in_flight_ += bytes;
    return ticket;
}

void BridgeBudget::release(std::uint64_t ticket) {
    const auto found = tickets_.find(ticket);
    if (found == tickets_.end()) {
        return;
    }
    in_flight_ -= found->second.bytes;
    tickets_.erase(found);
}

void BridgeBudget::release_all() {
    tickets_.clear();
    in_flight_ = 0;
}

}  // namespace veltrane::platform
