#pragma once

#include <filesystem>

namespace veltrane::platform::gtk {

// The folder of the program's web-process module: "web-extensions" beside the running
// program, wherever it was started from.
std::filesystem::path web_extension_folder();

}  // namespace veltrane::platform::gtk
