#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.hpp"
#include "platform/url/url.hpp"

namespace veltrane::platform {

// Sizes and positions in device-independent pixels; the backend scales them by the
// monitor's scale factor.
struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

// The framework's answer to a page's request for a new window.
enum class NewWindowResponse { Allow, Deny };

// What the page asked for when it requested a new window.
struct NewWindowFeatures {
    std::optional<LogicalPosition> position;
    std::optional<LogicalSize> size;
    std::string opener_webview_label;
};

// Asked before every navigation of a web view's top frame: true lets it go ahead.
using NavigationHook = std::function<bool(const url::Url&)>;
// Asked when a page requests a new window.
using NewWindowHook = std::function<NewWindowResponse(url::Url, NewWindowFeatures)>;

// Everything a backend needs to create one window with its web view. The label names both
// the window and its web view.
struct WebviewWindowAttributes {
    std::string label;
    url::Url external_url;
    std::optional<std::string> title;
    std::optional<LogicalSize> inner_size;
    std::optional<LogicalSize> min_inner_size;
    bool center = false;
    NavigationHook on_navigation;
    NewWindowHook on_new_window;
};

// A window with its web view, as the backend implements it. Every operation acts at once when
// called on the main thread.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string_view label() const = 0;
    // Restores a minimised window; does nothing to a window that is not minimised.
    virtual std::expected<void, Error> unminimize() = 0;
    // Brings the window to the foreground with the keyboard focus, but only when it is
    // visible, not minimised and not already in the foreground.
    virtual std::expected<void, Error> set_focus() = 0;
    // Starts loading an address in the window's web view.
    virtual std::expected<void, Error> navigate(const url::Url& address) = 0;
};

// A handle on a window that the framework owns; releasing the handle leaves the window open.
class WebviewWindow {
public:
    explicit WebviewWindow(std::shared_ptr<Window> window) : window_(std::move(window)) {}

    std::string_view label() const { return window_->label(); }
    std::expected<void, Error> unminimize() const { return window_->unminimize(); }
    std::expected<void, Error> set_focus() const { return window_->set_focus(); }
    std::expected<void, Error> navigate(const url::Url& address) const {
        return window_->navigate(address);
    }
    Window& window() const { return *window_; }

private:
    std::shared_ptr<Window> window_;
};

}  // namespace veltrane::platform
