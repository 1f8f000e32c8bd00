#include "src/navigation.hpp"

#include <utility>

#include "platform/fatal.hpp"
#include "platform/opener.hpp"
#include "src/second_instance.hpp"

namespace veltrane {

namespace {

// Only a web page that the policy keeps may take the main window's place: an about:, blob: or
// data: page asked for as a new window holds whatever content the asking frame wrote, under no
// address the user could see.
bool replaces_main_page(const url::Url& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

void open_externally(const platform::AppHandle& app, std::string_view url) {
    auto* opener = app.plugin<platform::opener::Opener>("opener");
    if (opener == nullptr) {
        // Start-up registers the opener before any window exists; reaching this is a bug.
        platform::fatal_stop("the link opener (plugin \"opener\") is not registered");
    }
    // The hand-off is fire and forget: a failure leaves the window as it is.
    (void)opener->open_url(std::string(url), std::nullopt);
}

bool on_navigation_request(const GuardState& state, const url::Url& url) {
    switch (classify_target(url, state.app_host)) {
        case TargetDecision::Stay:
            return true;
        case TargetDecision::OpenExternally:
            open_externally(state.app, url.href());
            return false;
        case TargetDecision::Block:
            return false;
    }
    return false;
}

platform::NewWindowResponse on_new_window_request(const GuardState& state, url::Url url,
                                                  platform::NewWindowFeatures) {
    switch (classify_target(url, state.app_host)) {
        case TargetDecision::Stay:
            if (!replaces_main_page(url)) {
                break;
            }
            if (auto window = find_main_window(state.app)) {
                (void)window->navigate(url);
            }
            break;
        case TargetDecision::OpenExternally:
            open_externally(state.app, url.href());
            break;
        case TargetDecision::Block:
            break;
    }
    return platform::NewWindowResponse::Deny;
}

}  // namespace veltrane
