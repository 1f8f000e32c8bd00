#pragma once

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// What the view shows when its top frame's load fails: nothing new for a request the web
// process stopped (the page stays), and otherwise the engine's own error text, as a page of
// the window's own so that the web process lets it take the top frame.
void show_load_failures(WebKitWebView* view);

}  // namespace veltrane::platform::gtk
