#include "platform/win32/webview_content.hpp"

namespace veltrane::platform::win32 {

namespace {

// An empty child window that covers the client area where the web view would be.
class EmptyContent : public WebviewContent {
  public:
    explicit EmptyContent(HWND child) : child_(child) {}

    void resize(const RECT& client_area) override {
        MoveWindow(child_, 0, 0, client_area.right - client_area.left,
                   client_area.bottom - client_area.top, TRUE);
    }

    std::expected<void, Error> navigate(const url::Url&) override { return {}; }

  private:
    HWND child_;
};

}  // namespace

std::expected<void, Error> prepare_webview_content() {
    return {};
}

std::expected<std::unique_ptr<WebviewContent>, Error> create_webview_content(
    HWND window, const WebviewWindowAttributes&, const std::optional<std::filesystem::path>&) {
    RECT client{};
    GetClientRect(window, &client);
    HWND child =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                        window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!child) {
        return std::unexpected(Error{"failed to create window"});
    }
    return std::make_unique<EmptyContent>(child);
}

}  // namespace veltrane::platform::win32
