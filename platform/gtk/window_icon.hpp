#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "src/context/window_icon.hpp"

namespace veltrane::platform::gtk {

// Gives the window the application's default icon; without one the window keeps none of its
// own and the desktop shows its generic icon.
void set_default_window_icon(GtkWindow* window, const std::optional<DefaultWindowIcon>& icon);

}  // namespace veltrane::platform::gtk
