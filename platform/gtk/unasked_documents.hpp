#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// When the web process reports that a document nobody asked for took the top frame, the view
// loads the app's last page back (the start address when it showed none), and until that page
// is shown, no navigation or new window that the unasked document asks for is decided.
void put_back_unasked_documents(WebKitWebView* view, std::string start_address);

// Whether the view is putting the app back in place of such a document.
bool putting_back_the_app(WebKitWebView* view);

}  // namespace veltrane::platform::gtk
