#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "platform/page_bridge.hpp"

namespace veltrane::platform::gtk {

class GtkRuntime;

// Places the page bridge and the drag-region script in every frame of every page that the
// web view shows, and answers the bridge's requests on the main thread. Each request reaches
// us through a relay in a script world of our own, which the page cannot reach: the relay
// reads the frame's address itself, so a page cannot pass for another one.
void install_page_bridge(WebKitWebView* view, BridgeEndpoint endpoint,
                         std::string_view pattern_name);

// The same for the web view labelled `label` of the running application, which answers with
// its permission authority and its command handler.
void install_page_bridge(WebKitWebView* view, const GtkRuntime& runtime, const std::string& label);

}  // namespace veltrane::platform::gtk
