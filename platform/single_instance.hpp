#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin.hpp"

namespace veltrane::platform {
class AppHandle;
}

namespace veltrane::platform::single_instance {

// Called on the main thread of the running copy once per later launch, with that launch's
// arguments (its program path first) and working directory.
using Callback = std::function<void(const AppHandle& app, std::vector<std::string> arguments,
                                    std::string working_directory)>;

// The single-instance guard, plugin "single-instance". While the application is built it
// either holds the application identifier for this process, or hands this launch over to the
// copy that holds it and ends the process with exit code 0. (On Linux a small launcher does
// that before the rest of the program is loaded, and the guard takes over its claim.)
std::unique_ptr<Plugin> init(Callback callback);

}  // namespace veltrane::platform::single_instance
