#include "platform/lifecycle.hpp"

#include <string>

#include "platform/fatal.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform {

namespace {

void create_configured_windows(const AppHandle& app) {
    for (const auto& config : app.context().configuration.application_section.window_definitions) {
        auto address = url::Url::parse(config.url);
        if (!address) {
            fatal_stop("Failed to setup app",
                       "invalid address of window \"" + config.label +
                           "\": " + std::string(url::describe(address.error())));
        }
        auto window = app.runtime().create_webview_window(
            WebviewWindowAttributes{.label = config.label,
                                    .external_url = std::move(*address),
                                    .title = config.title,
                                    .inner_size = config.inner_size,
                                    .min_inner_size = config.min_inner_size,
                                    .center = config.center});
        if (!window) {
            fatal_stop("Failed to setup app", window.error().description);
        }
    }
}

}  // namespace

std::expected<void, Error> initialize_plugins(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                              const AppHandle& app) {
    const auto& settings = app.context().configuration.plugin_settings;
    const nlohmann::json none;
    for (const auto& plugin : plugins) {
        const auto entry = settings.find(std::string(plugin->name()));
        auto initialized = plugin->initialize(app, entry == settings.end() ? none : entry->second);
        if (!initialized) {
            return std::unexpected(initialized.error());
        }
    }
    return {};
}

void start_application(App& app, SetupStep setup,
                       const std::vector<std::unique_ptr<Plugin>>& plugins) {
    create_configured_windows(app.handle());
    if (const auto& assets = app.handle().context().asset_provider) {
        assets->setup(app);
    }
    if (setup) {
        if (auto done = setup(app); !done) {
            fatal_stop("Failed to setup app",
                       "error encountered during setup hook: " + done.error().description);
        }
    }
    for (const auto& plugin : plugins) {
        plugin->on_ready(app.handle());
    }
}

void notify_exit(const std::vector<std::unique_ptr<Plugin>>& plugins, const AppHandle& app) {
    for (const auto& plugin : plugins) {
        plugin->on_exit(app);
    }
}

}  // namespace veltrane::platform
