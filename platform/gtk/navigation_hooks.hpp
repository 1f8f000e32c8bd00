#pragma once

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

class GtkWebviewWindow;

// Puts the web view's navigations to the window's navigation hook and its requests for a new
// window to the new-window hook. No request ever gets a second web view.
void connect_navigation_hooks(WebKitWebView* view, GtkWebviewWindow& window);

}  // namespace veltrane::platform::gtk
