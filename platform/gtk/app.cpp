// The application builder's backend half and the event loop, on GTK's main loop.
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>

#include "platform/app.hpp"
#include "platform/fatal.hpp"
#include "platform/gtk/runtime.hpp"

namespace veltrane::platform {

namespace {

using gtk::GtkRuntime;

std::string display_failure() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "failed to initialize GTK: no display is set (DISPLAY and WAYLAND_DISPLAY are "
               "empty)";
    std::string name = x11 && *x11 ? x11 : wayland;
    return "failed to initialize GTK: cannot open display \"" + name + "\"";
}

// The windows that the configuration declares, created before the setup step.
void create_configured_windows(GtkRuntime& runtime) {
    for (const auto& config :
         runtime.context().configuration.application_section.window_definitions) {
        auto address = url::Url::parse(config.url);
        if (!address) {
            fatal_stop("Failed to setup app",
                       "invalid address of window \"" + config.label +
                           "\": " + std::string(url::describe(address.error())));
        }
        WebviewWindowAttributes attributes{.label = config.label,
                                           .external_url = std::move(*address),
                                           .title = config.title,
                                           .inner_size = config.inner_size,
                                           .min_inner_size = config.min_inner_size,
                                           .center = config.center};
        auto window = runtime.create_webview_window(std::move(attributes));
        if (!window)
            fatal_stop("Failed to setup app", window.error().description);
    }
}

class GtkEventLoop final : public App::EventLoop {
  public:
    explicit GtkEventLoop(std::shared_ptr<GtkRuntime> runtime) : runtime_(std::move(runtime)) {}

    [[noreturn]] void run(App& app) override {
        app_ = &app;
        g_idle_add_full(G_PRIORITY_DEFAULT, on_ready, this, nullptr);
        gtk_main();
        // The last window is gone.
        const AppHandle handle = runtime_->handle();
        for (const auto& plugin : runtime_->plugins())
            plugin->on_exit(handle);
        std::fflush(stdout);
        std::exit(0);
    }

  private:
    static gboolean on_ready(gpointer data) {
        auto& loop = *static_cast<GtkEventLoop*>(data);
        GtkRuntime& runtime = *loop.runtime_;
        create_configured_windows(runtime);
        if (const auto& assets = runtime.context().asset_provider)
            assets->setup(*loop.app_);
        if (SetupStep setup = runtime.take_setup()) {
            auto done = setup(*loop.app_);
            if (!done) {
                fatal_stop("Failed to setup app",
                           "error encountered during setup hook: " + done.error().description);
            }
        }
        const AppHandle handle = runtime.handle();
        for (const auto& plugin : runtime.plugins())
            plugin->on_ready(handle);
        return G_SOURCE_REMOVE;
    }

    std::shared_ptr<GtkRuntime> runtime_;
    App* app_ = nullptr;
};

}  // namespace

std::expected<App, Error> Builder::build(AppContext context) && {
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(Error{display_failure()});

    auto runtime = std::make_shared<GtkRuntime>(std::move(context), std::move(parts_));
    const AppHandle handle = runtime->handle();
    // This backend has no built-in plugins of its own to add first.
    const auto& settings = runtime->context().configuration.plugin_settings;
    for (const auto& plugin : runtime->plugins()) {
        const auto entry = settings.find(std::string(plugin->name()));
        const nlohmann::json none;
        auto initialized =
            plugin->initialize(handle, entry == settings.end() ? none : entry->second);
        if (!initialized)
            return std::unexpected(initialized.error());
    }
    return App(handle, std::make_unique<GtkEventLoop>(std::move(runtime)));
}

}  // namespace veltrane::platform
