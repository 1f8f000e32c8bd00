#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace veltrane {

// The window labelled "main", if it exists.
std::optional<platform::WebviewWindow> find_main_window(const platform::AppHandle& app);

// A later launch of the program: bring the main window back and give it the focus. The later
// launch's arguments and working directory are deliberately not used.
void on_second_instance(const platform::AppHandle& app, std::vector<std::string> arguments,
                        std::string working_directory);

}  // namespace veltrane
