// The Windows event loop and runtime: a message loop on the main thread, the windows it owns
// by label, and the build that initialises the plugins.
#include "platform/app.hpp"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdlib>

#include "platform/fatal.hpp"
#include "platform/win32/icon_handle.hpp"
#include "platform/win32/profile_folder.hpp"
#include "platform/win32/webview_runtime_source.hpp"
#include "platform/win32/window.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform {

namespace {

class Win32Runtime : public Runtime {
  public:
    Win32Runtime(AppContext context, BuilderParts parts)
        : context_(std::move(context)), parts_(std::move(parts)) {}

    const AppContext& context() const override { return context_; }

    Plugin* plugin(std::string_view name) const override {
        const auto found = std::ranges::find_if(
            parts_.plugins, [&](const std::unique_ptr<Plugin>& p) { return p->name() == name; });
        return found == parts_.plugins.end() ? nullptr : found->get();
    }

    std::optional<WebviewWindow> get_webview_window(std::string_view label) override {
        const auto found = std::ranges::find_if(
            windows_,
            [&](const std::shared_ptr<win32::Win32Window>& w) { return w->label() == label; });
        if (found == windows_.end()) {
            return std::nullopt;
        }
        return WebviewWindow(*found);
    }

    std::expected<WebviewWindow, Error> create_webview_window(
        WebviewWindowAttributes attributes) override {
        auto profile = win32::prepare_profile_folder(context_.configuration.app_identifier);
        if (!profile) {
            return std::unexpected(profile.error());
        }
        auto window =
            win32::Win32Window::create(std::move(attributes), window_icon(), *profile,
                                       [this](win32::Win32Window& closed) { forget(closed); });
        if (!window) {
            return std::unexpected(window.error());
        }
        windows_.push_back(*window);
        return WebviewWindow(*window);
    }

    BuilderParts& parts() { return parts_; }

  private:
    win32::Win32Window::Icon window_icon() { return {.big = icon_, .small = icon_}; }

    // The loop ends once the last window is gone.
    void forget(win32::Win32Window& closed) {
        std::erase_if(windows_, [&](const auto& w) { return w.get() == &closed; });
        if (windows_.empty()) {
            PostQuitMessage(0);
        }
    }

    AppContext context_;
    BuilderParts parts_;
    std::vector<std::shared_ptr<win32::Win32Window>> windows_;
    HICON icon_ = nullptr;
};

class MessageLoop : public App::EventLoop {
  public:
    explicit MessageLoop(std::shared_ptr<Win32Runtime> runtime) : runtime_(std::move(runtime)) {}

    [[noreturn]] void run(App& app) override {
        // The configuration declares no windows of its own; the assets come first, then the
        // setup step, exactly once, then the plugins hear that the loop is ready.
        if (const auto& assets = runtime_->context().asset_provider) {
            assets->setup(app);
        }
        if (auto setup = std::exchange(runtime_->parts().setup, nullptr)) {
            if (auto done = setup(app); !done) {
                fatal_stop("Failed to setup app",
                           "error encountered during setup hook: " + done.error().description);
            }
        }
        for (const auto& plugin : runtime_->parts().plugins) {
            plugin->on_ready(app.handle());
        }
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        for (const auto& plugin : runtime_->parts().plugins) {
            plugin->on_exit(app.handle());
        }
        std::exit(0);
    }

  private:
    std::shared_ptr<Win32Runtime> runtime_;
};

}  // namespace

std::expected<App, Error> Builder::build(AppContext context) && {
    // The shell opens addresses and the web view runs in a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (auto applied = win32::apply_webview_runtime_source(
            context.configuration.packaging_section.webview_runtime_source,
            win32::executable_path());
        !applied) {
        return std::unexpected(applied.error());
    }
    auto runtime = std::make_shared<Win32Runtime>(std::move(context), std::move(parts_));
    AppHandle handle(runtime);
    for (const auto& plugin : runtime->parts().plugins) {
        const auto& settings = runtime->context().configuration.plugin_settings;
        const auto entry = settings.find(std::string(plugin->name()));
        if (auto ready = plugin->initialize(
                handle, entry == settings.end() ? nlohmann::json() : entry->second);
            !ready) {
            return std::unexpected(ready.error());
        }
    }
    return App(handle, std::make_unique<MessageLoop>(runtime));
}

}  // namespace veltrane::platform
