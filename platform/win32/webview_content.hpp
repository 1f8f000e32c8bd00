#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/error.hpp"
#include "platform/window.hpp"

namespace veltrane::platform::win32 {

// What fills a window's client area. The program's build embeds the WebView2 runtime's
// browser; the test build puts an empty child window in its place, so that everything
// around the web view can be driven for real.
class WebviewContent {
  public:
    virtual ~WebviewContent() = default;
    virtual void resize(const RECT& client_area) = 0;
    virtual std::expected<void, Error> navigate(const url::Url& address) = 0;
};

// Checks that the content can be made, before the window exists.
std::expected<void, Error> prepare_webview_content();

// Makes the content inside the new window.
std::expected<std::unique_ptr<WebviewContent>, Error> create_webview_content(
    HWND window, const WebviewWindowAttributes& attributes,
    const std::optional<std::filesystem::path>& profile_folder);

}  // namespace veltrane::platform::win32
