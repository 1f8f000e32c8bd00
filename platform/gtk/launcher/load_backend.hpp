#pragma once

#include <expected>

#include "platform/error.hpp"
#include "platform/gtk/backend_module.hpp"

namespace veltrane::platform::gtk {

// Loads the backend module from beside the program and finds its entry; the error carries
// the loader's reason.
std::expected<BackendMain, Error> load_backend();

}  // namespace veltrane::platform::gtk
