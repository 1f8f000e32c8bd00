#include "platform/gtk/runtime.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window.hpp"

namespace veltrane::platform::gtk {

GtkRuntime::GtkRuntime(AppContext context, BuilderParts parts)
    : context_(std::move(context)), parts_(std::move(parts)) {}

Plugin* GtkRuntime::plugin(std::string_view name) const {
    for (const auto& plugin : parts_.plugins) {
        if (plugin->name() == name)
            return plugin.get();
    }
    return nullptr;
}

std::optional<WebviewWindow> GtkRuntime::get_webview_window(std::string_view label) {
    // Every window of this backend holds exactly one web view, labelled like the window.
    const auto found = windows_.find(label);
    if (found == windows_.end())
        return std::nullopt;
    return WebviewWindow(found->second);
}

std::expected<WebviewWindow, Error> GtkRuntime::create_webview_window(
    WebviewWindowAttributes attributes) {
    if (windows_.contains(attributes.label)) {
        return std::unexpected(
            Error{"a window with the label \"" + attributes.label + "\" already exists"});
    }
    auto window = build_webview_window(*this, std::move(attributes));
    if (!window)
        return std::unexpected(window.error());
    windows_.emplace(std::string((*window)->label()), *window);
    return WebviewWindow(*window);
}

SetupStep GtkRuntime::take_setup() {
    return std::exchange(parts_.setup, nullptr);
}

std::vector<std::string> GtkRuntime::page_scripts() const {
    std::vector<std::string> scripts;
    for (const auto& plugin : parts_.plugins) {
        for (auto& script : plugin->page_scripts())
            scripts.push_back(std::move(script));
    }
    return scripts;
}

std::expected<WebKitWebContext*, Error> GtkRuntime::web_context() {
    if (!web_context_) {
        auto made = make_web_context(context_);
        if (!made)
            return std::unexpected(made.error());
        web_context_ = *made;
    }
    return web_context_;
}

void GtkRuntime::forget_window(const std::string& label) {
    windows_.erase(label);
    if (windows_.empty())
        gtk_main_quit();
}

}  // namespace veltrane::platform::gtk
