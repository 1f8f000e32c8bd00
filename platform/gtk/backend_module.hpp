#pragma once

#include <gio/gio.h>

// The backend module: GTK, WebKit, the context and the rest of the program, loaded by the
// launcher only when this process keeps running. The launcher finds it beside itself and calls
// its one entry by name.

namespace veltrane::platform::gtk {

inline constexpr char backend_module_file[] = "veltrane-backend.so";
inline constexpr char backend_module_entry[] = "veltrane_backend_main";

// Runs the program with the launcher's claim on the application identifier: a registered
// GApplication that this process owns, or null for a copy of its own. Never returns.
using BackendMain = void (*)(GApplication* claim);

}  // namespace veltrane::platform::gtk

extern "C" [[noreturn, gnu::visibility("default")]] void veltrane_backend_main(GApplication* claim);
