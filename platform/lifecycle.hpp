#pragma once

#include <expected>
#include <memory>
#include <vector>

#include "platform/app.hpp"

namespace veltrane::platform {

// The framework's start and end as every backend runs them, in the same order.

// Initialises the plugins in registration order, each with its entry of the configuration's
// plugin settings (JSON null when there is none); the first failure is the build's error.
std::expected<void, Error> initialize_plugins(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                              const AppHandle& app);

// What happens once when the event loop is ready: the windows the configuration declares, the
// assets' own setup, the setup step, then the plugins' ready notification. A failure to create
// a window or an error of the setup step stops the program.
void start_application(App& app, SetupStep setup,
                       const std::vector<std::unique_ptr<Plugin>>& plugins);

// Tells the plugins, in order, that the application exits.
void notify_exit(const std::vector<std::unique_ptr<Plugin>>& plugins, const AppHandle& app);

}  // namespace veltrane::platform
