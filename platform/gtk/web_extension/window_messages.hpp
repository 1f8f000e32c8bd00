#pragma once

#include <string_view>

namespace veltrane::platform::gtk::web_extension {

// What the window tells the web process. At its start, with the initialisation data: the app's
// host and the text the gate gives a refused departure (random for each launch, so that the
// window knows the engine's leave-this-page question comes from the gate and not the page).
inline constexpr const char* initialisation_format = "(ss)";
// Before each load the window starts in the top frame: its address.
inline constexpr const char* window_load_message = "veltrane-window-load";
// From the web process: a document that nobody asked for took the top frame (its address); the
// window puts the app back.
inline constexpr const char* unasked_top_document_message = "veltrane-unasked-top-document";

}  // namespace veltrane::platform::gtk::web_extension
