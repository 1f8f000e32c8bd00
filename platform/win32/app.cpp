// The application builder's backend half and the event loop, on the main thread's message
// loop.
#include "platform/app.hpp"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "platform/lifecycle.hpp"
#include "platform/win32/runtime.hpp"
#include "platform/win32/webview_runtime_source.hpp"

namespace veltrane::platform {

namespace {

using win32::Win32Runtime;

class MessageLoop final : public App::EventLoop {
  public:
    explicit MessageLoop(std::shared_ptr<Win32Runtime> runtime) : runtime_(std::move(runtime)) {}

    [[noreturn]] void run(App& app) override {
        start_application(app, runtime_->take_setup(), runtime_->plugins());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The last window is gone.
        notify_exit(runtime_->plugins(), runtime_->handle());
        std::fflush(stdout);
        std::exit(0);
    }

  private:
    std::shared_ptr<Win32Runtime> runtime_;
};

}  // namespace

std::expected<App, Error> Builder::build(AppContext context) && {
    // The shell's hand-offs and the web view want a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (auto applied = win32::apply_webview_runtime_source(
            context.configuration.packaging_section.webview_runtime_source,
            win32::executable_path());
        !applied) {
        return std::unexpected(applied.error());
    }
    auto runtime = std::make_shared<Win32Runtime>(std::move(context), std::move(parts_));
    const AppHandle handle = runtime->handle();
    // This backend has no built-in plugins of its own to add first.
    if (auto initialized = initialize_plugins(runtime->plugins(), handle); !initialized) {
        return std::unexpected(initialized.error());
    }
    return App(handle, std::make_unique<MessageLoop>(std::move(runtime)));
}

}  // namespace veltrane::platform
