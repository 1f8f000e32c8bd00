#include "platform/win32/window.hpp"

#include "platform/win32/wide_text.hpp"
#include "platform/win32/window_placement.hpp"

namespace veltrane::platform::win32 {

namespace {

constexpr wchar_t window_class[] = L"veltrane-window";

}  // namespace

std::expected<std::shared_ptr<Win32Window>, Error> Win32Window::create(
    WebviewWindowAttributes attributes, Icon icon,
    const std::optional<std::filesystem::path>& profile_folder,
    std::function<void(Win32Window&)> on_destroyed) {
    static const bool registered = [] {
        WNDCLASSEXW description{.cbSize = sizeof(WNDCLASSEXW),
                                .style = CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = window_procedure,
                                .hInstance = GetModuleHandleW(nullptr),
                                .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                .lpszClassName = window_class};
        return RegisterClassExW(&description) != 0;
    }();
    if (!registered) {
        return std::unexpected(Error{"failed to create window"});
    }
    if (auto ready = prepare_webview_content(); !ready) {
        return std::unexpected(ready.error());
    }

    std::shared_ptr<Win32Window> window(new Win32Window(std::move(attributes)));
    const auto& wanted = window->attributes_;
    const UINT dpi = system_dpi();
    const SIZE outer = wanted.inner_size ? outer_size(*wanted.inner_size, dpi)
                                         : SIZE{CW_USEDEFAULT, CW_USEDEFAULT};
    POINT position{CW_USEDEFAULT, CW_USEDEFAULT};
    if (wanted.center && wanted.inner_size) {
        position = centred_position(outer);
    }
    const std::wstring title = to_wide(wanted.title.value_or(""));
    HWND handle = CreateWindowExW(window_ex_style, window_class, title.c_str(), window_style,
                                  position.x, position.y, outer.cx, outer.cy, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), window.get());
    if (!handle) {
        return std::unexpected(Error{"failed to create window"});
    }
    if (icon.big) {
        SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.big));
    }
    if (icon.small) {
        SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.small));
    }
    auto content = create_webview_content(handle, window->attributes_, profile_folder);
    if (!content) {
        DestroyWindow(handle);
        return std::unexpected(content.error());
    }
    window->content_ = std::move(*content);
    window->on_destroyed_ = std::move(on_destroyed);
    ShowWindow(handle, SW_SHOWNORMAL);
    UpdateWindow(handle);
    return window;
}

Win32Window::~Win32Window() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

std::expected<void, Error> Win32Window::unminimize() {
    if (!window_) {
        return std::unexpected(Error{"the window is closed"});
    }
    if (IsIconic(window_)) {
        ShowWindow(window_, SW_RESTORE);
    }
    return {};
}

std::expected<void, Error> Win32Window::set_focus() {
    if (!window_) {
        return std::unexpected(Error{"the window is closed"});
    }
    if (IsWindowVisible(window_) && !IsIconic(window_) && GetForegroundWindow() != window_) {
        SetForegroundWindow(window_);
    }
    return {};
}

std::expected<void, Error> Win32Window::navigate(const url::Url& address) {
    if (!window_ || !content_) {
        return std::unexpected(Error{"the window is closed"});
    }
    return content_->navigate(address);
}

LRESULT CALLBACK Win32Window::window_procedure(HWND handle, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* window =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        window->window_ = handle;
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (!window) {
        return DefWindowProcW(handle, message, wparam, lparam);
    }
    return window->handle_message(message, wparam, lparam);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_GETMINMAXINFO:
            if (attributes_.min_inner_size) {
                const SIZE minimum = outer_size(*attributes_.min_inner_size, window_dpi(window_));
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                limits->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
                return 0;
            }
            break;
        case WM_SIZE:
            if (content_) {
                RECT client{};
                GetClientRect(window_, &client);
                content_->resize(client);
            }
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_NCDESTROY: {
            HWND handle = window_;
            window_ = nullptr;
            content_.reset();
            SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
            if (on_destroyed_) {
                std::exchange(on_destroyed_, nullptr)(*this);
            }
            return DefWindowProcW(handle, message, wparam, lparam);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace veltrane::platform::win32
