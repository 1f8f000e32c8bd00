#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// Tells the web process that the window is about to have the top frame go to this address
// (by the engine's own back, forward or reload).
void announce_window_load(WebKitWebView* view, const char* address);

// Loads an address in the view's top frame as the window's own load: the web process hears of
// it first, so that its gate lets the top frame leave its document for it.
void load_in_top_frame(WebKitWebView* view, const std::string& address);

// The same for a page of the window's own, shown on about:blank.
void load_html_in_top_frame(WebKitWebView* view, const std::string& html);

// Whether the top frame shows such a page of the window's own: it has no frames, and what it
// navigates to is its own link's.
bool shows_windows_own_page(WebKitWebView* view);

}  // namespace veltrane::platform::gtk
