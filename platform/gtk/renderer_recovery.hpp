#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// Brings the page back when the web view's web process ends (crashed, out of memory, or ended
// by the engine): the view loads the last web address it showed, or `start_address`, on a new
// web process, with the view's scripts, bridge and navigation hooks as before. A page that
// keeps ending its process is given up after a few tries, and a short local page says what
// happened and offers a reload, which is an ordinary navigation under the window's policy.
void keep_renderer_alive(WebKitWebView* view, std::string start_address);

}  // namespace veltrane::platform::gtk
