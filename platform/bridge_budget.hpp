#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace veltrane::platform {

// What one web view's pages may have sent to the native side and not yet had answered, in
// bytes. The engine copies each request into the window's own process as it arrives and holds
// the copy until the main thread answers it, so a page that sends faster than it is answered
// would make the window hold all of it. A request counts two bytes for each character of its
// text, the most the engine holds for one: eight full-size requests fit at once, and the window
// grows by tens of MiB at most, however many a page sends.
inline constexpr std::size_t bridge_in_flight_budget = std::size_t{16} << 20;

// How long a ticket holds its room when its request does not come: a frame removed while it
// waited for room never sends it. A relay sends its request as soon as it is given room, within
// milliseconds.
inline constexpr std::chrono::seconds bridge_ticket_lifetime{10};

// The room that requests in flight take in the budget. A relay asks for room before it sends a
// request and is given a ticket; the request carries the ticket, whose room is given back when
// the request arrives, when the page that asked goes away, or when the ticket lapses.
class BridgeBudget {
  public:
    using Clock = std::chrono::steady_clock;

    // A ticket for `bytes` of room, or nothing when they would bring what is in flight over
    // the budget. Tickets given `bridge_ticket_lifetime` or longer before `now` lapse first.
    std::optional<std::uint64_t> reserve(std::size_t bytes, Clock::time_point now);
    // Gives back the room of a ticket, if it still holds any.
    void release(std::uint64_t ticket);
    // Gives back the room of every ticket.
    void release_all();
    std::size_t in_flight() const { return in_flight_; }

  private:
    struct Room {
        std::size_t bytes;
        Clock::time_point given_at;
    };
    // In the order given, which is the order of `given_at`.
    std::map<std::uint64_t, Room> tickets_;
    std::size_t in_flight_ = 0;
    std::uint64_t next_ticket_ = 1;
};

}  // namespace veltrane::platform
