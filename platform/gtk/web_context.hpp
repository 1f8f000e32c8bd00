#pragma once

#include <expected>
#include <string>

#include <webkit2/webkit2.h>

#include "platform/error.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::gtk {

// The engine context that all web views share: a persistent profile in the profile folder
// (data, cache and cookies), the asset protocol and downloads into the user's folder.
std::expected<WebKitWebContext*, Error> make_web_context(const AppContext& context);

// Has every web process of the context, from the next one the engine starts on, load the
// program's module and stop top-level requests that the navigation policy does not keep for
// app_host.
void guard_top_requests(WebKitWebContext* web_context, std::string app_host);

}  // namespace veltrane::platform::gtk
