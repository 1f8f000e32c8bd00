#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/url/url.hpp"
#include "platform/window.hpp"

namespace veltrane {

// What happens to an address that the main window's web view meets.
enum class TargetDecision {
    Stay = 0,            // it loads in the window "main"
    OpenExternally = 1,  // it goes to the system's default handler; the web view keeps its page
    Block = 2,           // nothing happens
};

// What each navigation hook owns: its own handle on the application and its own copy of the
// base address's host. Set once by the setup step, never changed.
struct GuardState {
    platform::AppHandle app;
    std::string app_host;
};

// The navigation policy. Pure: the decision depends on the address and app_host only.
TargetDecision classify_target(const url::Url& url, std::string_view app_host);
// The same policy over the parts of an address it reads, for addresses the parser never
// produces (an http address without a host).
TargetDecision classify_target_parts(std::string_view scheme, std::optional<std::string_view> host,
                                     std::string_view path, std::string_view app_host);

// True when host is domain itself or lies under it; plain byte comparison, no case folding.
bool host_matches_domain(std::string_view host, std::string_view domain);

// Hands the address to the system's default handler through the link opener, naming no
// application. A failed hand-off is dropped; a missing link opener ends the program.
void open_externally(const platform::AppHandle& app, std::string_view url);

// The web view's navigation hook: true lets the navigation go ahead.
bool on_navigation_request(const GuardState& state, const url::Url& url);
// The web view's new-window hook. No second window ever opens: a staying address is shown in
// the window "main" instead, an outside one goes to the system, a blocked one is dropped.
platform::NewWindowResponse on_new_window_request(const GuardState& state, url::Url url,
                                                  platform::NewWindowFeatures features);

// The two hooks as the framework holds them, each owning its state.
struct NavigationGuard {
    GuardState state;
    bool operator()(const url::Url& url) const { return on_navigation_request(state, url); }
};

struct NewWindowGuard {
    GuardState state;
    platform::NewWindowResponse operator()(url::Url url,
                                           platform::NewWindowFeatures features) const {
        return on_new_window_request(state, std::move(url), std::move(features));
    }
};

}  // namespace veltrane
