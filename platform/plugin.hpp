#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/error.hpp"

namespace veltrane::platform {

class AppHandle;

// A piece of the framework that the application registers by name. The framework keeps the
// plugins in registration order and tells them, in that order, when the application is
// built, when its event loop is ready and when it exits.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;

    // Called while the application is built, with the plugin's entry of the configuration's
    // plugin settings (JSON null when there is none); an error stops the build.
    virtual std::expected<void, Error> initialize(const AppHandle& app,
                                                  const nlohmann::json& settings) = 0;
    // Scripts that the plugin places at the start of every page of every web view.
    virtual std::vector<std::string> page_scripts() const { return {}; }
    virtual void on_ready(const AppHandle&) {}
    virtual void on_exit(const AppHandle&) {}
};

}  // namespace veltrane::platform
