#pragma once

#include <expected>

#include <webkit2/webkit2.h>

#include "platform/error.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::gtk {

// The engine context that all web views share: a persistent profile in the profile folder
// (data, cache and cookies), the asset protocol and downloads into the user's folder.
std::expected<WebKitWebContext*, Error> make_web_context(const AppContext& context);

}  // namespace veltrane::platform::gtk
