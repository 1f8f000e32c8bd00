#include "platform/gtk/web_extension/top_frame_gate.hpp"

#include "platform/url/url.hpp"
#include "src/navigation_policy.hpp"

namespace veltrane::platform::gtk::web_extension {

namespace {

// The engine sends nothing for an address it cannot parse.
std::optional<TargetDecision> decision_for(std::string_view address, std::string_view app_host) {
    auto parsed = url::Url::parse(address);
    if (!parsed)
        return std::nullopt;
    return classify_target(*parsed, app_host);
}

bool is_web_address(std::string_view address) {
    return address.starts_with("http:") || address.starts_with("https:");
}

}  // namespace

bool is_top_document_request(const OutgoingRequest& request) {
    if (request.fetch_destination)
        return *request.fetch_destination == "document";
    if (request.top_frame_address.empty())
        return false;
    return request.address == request.top_frame_address ||
           (request.redirected_from && *request.redirected_from == request.top_frame_address);
}

void TopFrameGate::announce(std::string address, Clock::time_point now) {
    if (!distrusted_)
        announced_.announce(std::move(address), now);
}

void TopFrameGate::expect_window_load(std::string address, Clock::time_point now) {
    window_loads_.announce(std::move(address), now);
}

bool TopFrameGate::may_leave(Clock::time_point now) {
    return windows_own_page_ || announced_.any(now) || window_loads_.any(now);
}

void TopFrameGate::top_document_moved(std::string_view address, Clock::time_point now) {
    announced_.take(address, now);
}

void TopFrameGate::local_document_starts(std::string_view address, Clock::time_point now) {
    const bool from_windows_own_page = windows_own_page_;
    chain_is_own_ = take(address, now) || from_windows_own_page;
    local_document_explained(address, chain_is_own_);
}

bool TopFrameGate::stops_request(const OutgoingRequest& request, Clock::time_point now) {
    if (!is_top_document_request(request))
        return false;
    const auto decision = decision_for(request.address, app_host_);
    // A local document whose load was already decided may still make a request (blob:).
    const bool decided = local_document_ && local_document_->address == request.address;
    if (!request.redirected_from && !decided) {
        const bool from_windows_own_page = windows_own_page_;
        chain_is_own_ = take(request.address, now) || from_windows_own_page;
        if (!is_web_address(request.address))
            local_document_explained(request.address, chain_is_own_);
    }
    return decision && (!chain_is_own_ || *decision != TargetDecision::Stay);
}

bool TopFrameGate::accepts_top_document(std::string_view address) {
    if (is_web_address(address) || !loads_seen_) {
        distrusted_ = false;
        return true;
    }
    const bool accepted =
        local_document_ && local_document_->address == address && local_document_->explained;
    local_document_.reset();
    distrusted_ = !accepted;
    return accepted;
}

bool TopFrameGate::take(std::string_view address, Clock::time_point now) {
    loads_seen_ = true;
    // Both are taken: a window load may also have been announced by the page's navigate event.
    const bool by_window = window_loads_.take(address, now);
    const bool by_page = announced_.take(address, now);
    windows_own_page_ = by_window && !is_web_address(address);
    return by_window || by_page;
}

void TopFrameGate::local_document_explained(std::string_view address, bool explained) {
    local_document_ = LocalDocument{std::string(address), explained};
}

}  // namespace veltrane::platform::gtk::web_extension
