#pragma once

#include <gtk/gtk.h>

#include "platform/window.hpp"

namespace veltrane::platform::gtk {

// Gives the window its inner size and, when asked, its minimum inner size.
void apply_window_size(GtkWindow* window, const WebviewWindowAttributes& attributes);

// Places the window, frame included, in the middle of the primary monitor's work area (the
// first monitor when the display names no primary). The frame is known only once the window
// manager has framed the window, so the position is set again when the window is mapped.
void center_on_primary_work_area(GtkWindow* window);

}  // namespace veltrane::platform::gtk
