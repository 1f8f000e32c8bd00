#pragma once

#include <string>

#include <webkit2/webkit-web-extension.h>

namespace veltrane::platform::gtk::web_extension {

// What every page of the web process is guarded with; lives as long as the process.
struct GuardSettings {
    std::string app_host;
    std::string refusal;
    WebKitScriptWorld* world;
};

// Puts the page's top frame behind its gate: requests as they leave, documents loaded without
// a request, and the window's word on the loads it starts.
void guard_page(WebKitWebPage* page, const GuardSettings& settings);

// Called for each new window object in the gate's world: in the top frame, the document's own
// navigate events and its beforeunload go to the page's gate.
void watch_top_document(WebKitWebPage* page, WebKitFrame* frame, const GuardSettings& settings);

}  // namespace veltrane::platform::gtk::web_extension
