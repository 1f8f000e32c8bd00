#pragma once

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// The engine's own Back, Forward and Reload items of the view's context menu run as the
// window's loads, which the web process lets take the top frame: the user chose them.
void run_menu_navigations_as_window_loads(WebKitWebView* view);

}  // namespace veltrane::platform::gtk
