#pragma once

#include <optional>
#include <string_view>

namespace veltrane::platform::gtk::web_extension {

// Where the web process sends a request it stops: no handler serves this scheme, so the engine
// fails the load without sending anything, and the top frame keeps its page.
inline constexpr std::string_view stopped_request_address = "veltrane-stopped:";

// What the web process knows of a request as it is about to leave: its address, the fetch
// destination the engine gave it (the Sec-Fetch-Dest header, which no page can set, and which
// the engine gives only to requests for potentially trustworthy origins), and the address the
// top frame is loading at that moment.
struct OutgoingRequest {
    std::string_view address;
    std::optional<std::string_view> fetch_destination;
    std::string_view top_frame_address;
};

// True when the request fetches the top frame's document: the engine's destination says so,
// or, where it gives none, the request is for the very address the top frame is loading.
bool is_top_document_request(const OutgoingRequest& request);

// True when the request must not leave: a request for the top frame's document whose address
// the navigation policy does not keep. Whoever started the navigation (a frame's target=_top
// link or form, its script setting top.location, a redirect hop), nothing the policy keeps is
// stopped, so no kept page loses its body or referrer.
bool stops_request(const OutgoingRequest& request, std::string_view app_host);

}  // namespace veltrane::platform::gtk::web_extension
