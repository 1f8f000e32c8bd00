#pragma once

#include <expected>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/error.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::gtk {

// The engine context that all web views share: a persistent profile in the profile folder
// (data, cache and cookies), the asset protocol, downloads into the user's folder, and the
// engine's rule that frames open no windows.
std::expected<WebKitWebContext*, Error> make_web_context(const AppContext& context);

// Has every web process of the context, from the next one the engine starts on, load the
// program's module, which keeps the top frame to the top page's own navigations and stops
// top-level requests that the navigation policy does not keep for app_host. Fails when the
// module cannot be loaded: the program never runs without it.
std::expected<void, Error> guard_top_requests(WebKitWebContext* web_context, std::string app_host);

// The text with which the module refuses the top frame's departure (see guard_top_requests).
std::string departure_refusal(WebKitWebContext* web_context);

// The rule that frames open no windows, for each web view's content.
WebKitUserContentFilter* frame_popup_rule(WebKitWebContext* web_context);

}  // namespace veltrane::platform::gtk
