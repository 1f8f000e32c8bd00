#pragma once

#include <webkit2/webkit2.h>

#include "platform/assets.hpp"

namespace veltrane::platform::gtk {

// The URI scheme of the framework's local origin ("veltrane"), answered from the compiled-in
// assets. The assets must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const Assets& assets);

}  // namespace veltrane::platform::gtk
