// The application builder's backend half and the event loop, on GTK's main loop; the
// framework's start and end in between are the shared ones.
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>

#include "platform/app.hpp"
#include "platform/fatal.hpp"
#include "platform/gtk/runtime.hpp"
#include "platform/lifecycle.hpp"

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

class GtkEventLoop final : public App::EventLoop {
  public:
    explicit GtkEventLoop(std::shared_ptr<GtkRuntime> runtime) : runtime_(std::move(runtime)) {}

    [[noreturn]] void run(App& app) override {
        app_ = &app;
        g_idle_add_full(G_PRIORITY_DEFAULT, on_ready, this, nullptr);
        gtk_main();
        // The last window is gone.
        notify_exit(runtime_->plugins(), runtime_->handle());
        std::fflush(stdout);
        std::exit(0);
    }

  private:
    static gboolean on_ready(gpointer data) {
        auto& loop = *static_cast<GtkEventLoop*>(data);
        start_application(*loop.app_, loop.runtime_->take_setup(), loop.runtime_->plugins());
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
    if (auto initialized = initialize_plugins(runtime->plugins(), handle); !initialized)
        return std::unexpected(initialized.error());
    return App(handle, std::make_unique<GtkEventLoop>(std::move(runtime)));
}

}  // namespace veltrane::platform
