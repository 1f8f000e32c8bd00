#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/webview_content.hpp"
#include "platform/window.hpp"

namespace veltrane::platform::win32 {

// A top-level window with its web view.
class Win32Window : public Window {
  public:
    struct Icon {
        HICON big = nullptr;
        HICON small = nullptr;
    };

    // Creates and shows the window; `on_destroyed` runs once the system has destroyed it.
    static std::expected<std::shared_ptr<Win32Window>, Error> create(
        WebviewWindowAttributes attributes, Icon icon,
        const std::optional<std::filesystem::path>& profile_folder,
        std::function<void(Win32Window&)> on_destroyed);
    ~Win32Window() override;

    std::string_view label() const override { return attributes_.label; }
    std::expected<void, Error> unminimize() override;
    std::expected<void, Error> set_focus() override;
    std::expected<void, Error> navigate(const url::Url& address) override;

    HWND handle() const { return window_; }

  private:
    explicit Win32Window(WebviewWindowAttributes attributes) : attributes_(std::move(attributes)) {}
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

    WebviewWindowAttributes attributes_;
    HWND window_ = nullptr;
    std::unique_ptr<WebviewContent> content_;
    std::function<void(Win32Window&)> on_destroyed_;
};

}  // namespace veltrane::platform::win32
