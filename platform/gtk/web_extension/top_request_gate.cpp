#include "platform/gtk/web_extension/top_request_gate.hpp"

#include "platform/url/url.hpp"
#include "src/navigation_policy.hpp"

namespace veltrane::platform::gtk::web_extension {

bool is_top_document_request(const OutgoingRequest& request) {
    if (request.fetch_destination)
        return *request.fetch_destination == "document";
    return !request.top_frame_address.empty() && request.address == request.top_frame_address;
}

bool stops_request(const OutgoingRequest& request, std::string_view app_host) {
    if (!is_top_document_request(request))
        return false;
    // The engine sends nothing for an address it cannot parse.
    auto address = url::Url::parse(request.address);
    return address && classify_target(*address, app_host) != TargetDecision::Stay;
}

}  // namespace veltrane::platform::gtk::web_extension
