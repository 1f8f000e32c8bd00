#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/announced_addresses.hpp"

namespace veltrane::platform::gtk::web_extension {

// Where the web process sends a request it stops: no handler serves this scheme, so the engine
// fails the load without sending anything, and the frame keeps its page.
inline constexpr std::string_view stopped_request_address = "veltrane-stopped:";

// What the web process knows of a request as it is about to leave: its address, the fetch
// destination the engine gave it (the Sec-Fetch-Dest header, which no page can set, and which
// the engine gives only to requests for potentially trustworthy origins), the address the top
// frame is loading at that moment, and, for a redirect hop, the address that redirected.
struct OutgoingRequest {
    std::string_view address;
    std::optional<std::string_view> fetch_destination;
    std::string_view top_frame_address;
    std::optional<std::string_view> redirected_from = std::nullopt;
};

// True when the request fetches the top frame's document: the engine's destination says so,
// or, where it gives none, the request is for the very address the top frame is loading, or a
// hop away from it.
bool is_top_document_request(const OutgoingRequest& request);

// Decides, inside the web process and before anything leaves, whether the top frame may leave
// its document. A departure is the top page's own only when something the page cannot forge
// explains it: the top document's own navigate event (seen in a script world of ours), a load
// the window started, or a redirect hop of such a departure. Every other departure (a frame's
// target=_top link or form, its script setting top.location, a traversal of the joint history)
// is a frame's, and the top frame keeps its document: the engine asks the top document whether
// it may be left (its beforeunload), and a request for its successor does not leave. Where the
// engine asks nothing (a document without a body) and no request is made (about:, blob: pages),
// the successor is refused once it has taken the top frame, and the window puts the app back.
class TopFrameGate {
  public:
    using Clock = AnnouncedAddresses::Clock;

    explicit TopFrameGate(std::string app_host) : app_host_(std::move(app_host)) {}

    // The top document's navigate event: it is about to leave for this address. A document that
    // took the top frame unasked explains nothing.
    void announce(std::string address, Clock::time_point now = Clock::now());
    // The window is about to load this address in the top frame.
    void expect_window_load(std::string address, Clock::time_point now = Clock::now());

    // The top document is about to be left for an address not yet known (its beforeunload):
    // true when some departure of the top page's own is on its way, or the document is a page
    // of the window's own.
    bool may_leave(Clock::time_point now = Clock::now());
    // The top document moved to this address within itself (its history, a fragment): what
    // announced it is done.
    void top_document_moved(std::string_view address, Clock::time_point now = Clock::now());
    // The top frame starts loading a document that needs no request (about:, blob:, ...).
    void local_document_starts(std::string_view address, Clock::time_point now = Clock::now());
    // True when the request must not leave: a top document the top page did not ask for or the
    // navigation policy does not keep.
    bool stops_request(const OutgoingRequest& request, Clock::time_point now = Clock::now());
    // A new document has taken the top frame: false when it is a local document whose load
    // nothing explained (web documents were decided by their requests).
    bool accepts_top_document(std::string_view address);

  private:
    // Takes what explains the top frame's load of this address, and notes whether the window
    // puts a document of its own there (its notice, which has no frames).
    bool take(std::string_view address, Clock::time_point now);
    void local_document_explained(std::string_view address, bool explained);

    std::string app_host_;
    AnnouncedAddresses announced_;
    AnnouncedAddresses window_loads_;
    // Whether the top frame's current load started as the top page's own.
    bool chain_is_own_ = false;
    // The local document whose load was last decided, until it takes the top frame.
    struct LocalDocument {
        std::string address;
        bool explained;
    };
    std::optional<LocalDocument> local_document_;
    // Whether any document but the page's first, empty one was asked for.
    bool loads_seen_ = false;
    // Whether the top frame shows a page of the window's own, which it may always leave: its
    // only navigations are its own link's, which the engine does not announce (the page has no
    // origin of its own).
    bool windows_own_page_ = false;
    // Whether the top document took the top frame unasked; the window's next load ends it.
    bool distrusted_ = false;
};

}  // namespace veltrane::platform::gtk::web_extension
