#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/url/url.hpp"
#include "platform/window.hpp"
#include "src/navigation_policy.hpp"

namespace veltrane {

// What each navigation hook owns: its own handle on the application and its own copy of the
// base address's host. Set once by the setup step, never changed.
struct GuardState {
    platform::AppHandle app;
    std::string app_host;
};

// Hands the address to the system's default handler through the link opener, naming no
// application. A failed hand-off is dropped; a missing link opener ends the program.
void open_externally(const platform::AppHandle& app, std::string_view url);

// The web view's navigation hook: true lets the navigation go ahead.
bool on_navigation_request(const GuardState& state, const url::Url& url);
// The web view's new-window hook. No second window ever opens: a staying web address is shown
// in the window "main" instead, a staying about:, blob: or data: address opens nothing, an
// outside one goes to the system, a blocked one is dropped.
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
