#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/win32/window.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::win32 {

// The running application: its context, its plugins and its open windows. Lives on the main
// thread for the rest of the process.
class Win32Runtime final : public Runtime, public std::enable_shared_from_this<Win32Runtime> {
  public:
    Win32Runtime(AppContext context, BuilderParts parts);
    ~Win32Runtime() override;

    const AppContext& context() const override { return context_; }
    Plugin* plugin(std::string_view name) const override;
    std::optional<WebviewWindow> get_webview_window(std::string_view label) override;
    std::expected<WebviewWindow, Error> create_webview_window(
        WebviewWindowAttributes attributes) override;

    AppHandle handle() { return AppHandle(shared_from_this()); }
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return parts_.plugins; }
    // The setup step, taken out of its slot so that it runs at most once.
    SetupStep take_setup() { return std::exchange(parts_.setup, nullptr); }

  private:
    Win32Window::Icon window_icon();
    // Called when a window has been destroyed; ends the message loop when it was the last.
    void forget_window(Win32Window& closed);

    AppContext context_;
    BuilderParts parts_;
    std::vector<std::shared_ptr<Win32Window>> windows_;
    HICON icon_ = nullptr;
};

}  // namespace veltrane::platform::win32
