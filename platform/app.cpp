#include "platform/app.hpp"

#include <algorithm>

#include "platform/invoke_key.hpp"

namespace veltrane::platform {

namespace {

std::expected<nlohmann::json, Error> handle_no_command(std::string_view command,
                                                      const nlohmann::json&) {
    return std::unexpected(Error{"command " + std::string(command) + " not found"});
}

}  // namespace

Builder::Builder() {
    parts_.invoke_key = make_invoke_key();
    parts_.command_handler = handle_no_command;
    parts_.setup = [](App&) -> std::expected<void, Error> { return {}; };
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    std::erase_if(parts_.plugins,
                  [&](const std::unique_ptr<Plugin>& p) { return p->name() == plugin->name(); });
    parts_.plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupStep step) {
    parts_.setup = std::move(step);
    return *this;
}

WebviewWindowBuilder::WebviewWindowBuilder(const AppHandle& app, std::string label,
                                           url::Url external_url)
    : app_(app), attributes_{.label = std::move(label), .external_url = std::move(external_url)} {}

WebviewWindowBuilder& WebviewWindowBuilder::title(std::string title) {
    attributes_.title = std::move(title);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::inner_size(double width, double height) {
    attributes_.inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::min_inner_size(double width, double height) {
    attributes_.min_inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::center() {
    attributes_.center = true;
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_navigation(NavigationHook hook) {
    attributes_.on_navigation = std::move(hook);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_new_window(NewWindowHook hook) {
    attributes_.on_new_window = std::move(hook);
    return *this;
}

std::expected<WebviewWindow, Error> WebviewWindowBuilder::build() && {
    return app_.runtime().create_webview_window(std::move(attributes_));
}

}  // namespace veltrane::platform
