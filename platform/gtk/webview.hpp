#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// A web view on the shared engine context with the framework's settings, the given scripts
// at the start of every page, permission requests denied and drops from outside refused.
WebKitWebView* create_web_view(WebKitWebContext* context,
                               const std::vector<std::string>& page_scripts);

}  // namespace veltrane::platform::gtk
