#include "platform/win32/runtime.hpp"

#include <algorithm>

#include "platform/win32/icon_handle.hpp"
#include "platform/win32/profile_folder.hpp"

namespace veltrane::platform::win32 {

Win32Runtime::Win32Runtime(AppContext context, BuilderParts parts)
    : context_(std::move(context)), parts_(std::move(parts)) {}

Win32Runtime::~Win32Runtime() {
    if (icon_) {
        DestroyIcon(icon_);
    }
}

Plugin* Win32Runtime::plugin(std::string_view name) const {
    const auto found = std::ranges::find_if(
        parts_.plugins, [&](const std::unique_ptr<Plugin>& p) { return p->name() == name; });
    return found == parts_.plugins.end() ? nullptr : found->get();
}

std::optional<WebviewWindow> Win32Runtime::get_webview_window(std::string_view label) {
    const auto found = std::ranges::find_if(
        windows_, [&](const std::shared_ptr<Win32Window>& w) { return w->label() == label; });
    if (found == windows_.end()) {
        return std::nullopt;
    }
    return WebviewWindow(*found);
}

std::expected<WebviewWindow, Error> Win32Runtime::create_webview_window(
    WebviewWindowAttributes attributes) {
    auto profile = prepare_profile_folder(context_.configuration.app_identifier);
    if (!profile) {
        return std::unexpected(profile.error());
    }
    auto window = Win32Window::create(std::move(attributes), window_icon(), *profile,
                                      [this](Win32Window& closed) { forget_window(closed); });
    if (!window) {
        return std::unexpected(window.error());
    }
    windows_.push_back(*window);
    return WebviewWindow(*window);
}

Win32Window::Icon Win32Runtime::window_icon() {
    if (!icon_ && context_.window_icon) {
        icon_ = create_icon(*context_.window_icon);
    }
    // The system scales the one image for the title bar and the task switcher.
    return {.big = icon_, .small = icon_};
}

void Win32Runtime::forget_window(Win32Window& closed) {
    std::erase_if(windows_, [&](const auto& w) { return w.get() == &closed; });
    if (windows_.empty()) {
        PostQuitMessage(0);
    }
}

}  // namespace veltrane::platform::win32
