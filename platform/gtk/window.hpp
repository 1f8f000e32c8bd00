#pragma once

#include <expected>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/window.hpp"

namespace veltrane::platform::gtk {

class GtkRuntime;

// A toplevel GTK window holding one web view; both bear the window's label.
class GtkWebviewWindow final : public Window {
  public:
    GtkWebviewWindow(GtkRuntime& runtime, WebviewWindowAttributes attributes)
        : runtime_(runtime), attributes_(std::move(attributes)) {}

    std::string_view label() const override { return attributes_.label; }
    std::expected<void, Error> unminimize() override;
    std::expected<void, Error> set_focus() override;
    std::expected<void, Error> navigate(const url::Url& address) override;

    GtkRuntime& runtime() const { return runtime_; }
    const WebviewWindowAttributes& attributes() const { return attributes_; }
    WebKitWebView* web_view() const { return web_view_; }

  private:
    friend std::expected<std::shared_ptr<GtkWebviewWindow>, Error> build_webview_window(
        GtkRuntime& runtime, WebviewWindowAttributes attributes);
    static void on_destroy(GtkWidget* widget, gpointer self);
    std::expected<GdkWindow*, Error> shown_window() const;

    GtkRuntime& runtime_;
    WebviewWindowAttributes attributes_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
};

// Creates the window with its web view, shows it and starts loading its address; everything
// is in place when it returns.
std::expected<std::shared_ptr<GtkWebviewWindow>, Error> build_webview_window(
    GtkRuntime& runtime, WebviewWindowAttributes attributes);

}  // namespace veltrane::platform::gtk
