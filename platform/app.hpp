#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/error.hpp"
#include "platform/plugin.hpp"
#include "platform/url/url.hpp"
#include "platform/window.hpp"

namespace veltrane {
struct AppContext;
}

namespace veltrane::platform {

// The running application as a backend implements it.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual const AppContext& context() const = 0;
    virtual Plugin* plugin(std::string_view name) const = 0;
    // The window whose only web view bears this label, if there is one.
    virtual std::optional<WebviewWindow> get_webview_window(std::string_view label) = 0;
    // Creates the window and its web view before it returns.
    virtual std::expected<WebviewWindow, Error> create_webview_window(
        WebviewWindowAttributes attributes) = 0;
};

// A clonable handle on the running application; clones refer to the same application.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

    AppHandle clone() const { return *this; }
    const AppContext& context() const { return runtime_->context(); }
    Runtime& runtime() const { return *runtime_; }

    // The registered plugin of this name and type, or null.
    template <class P>
    P* plugin(std::string_view name) const {
        return dynamic_cast<P*>(runtime_->plugin(name));
    }
    std::optional<WebviewWindow> get_webview_window(std::string_view label) const {
        return runtime_->get_webview_window(label);
    }

    friend bool operator==(const AppHandle&, const AppHandle&) = default;

private:
    std::shared_ptr<Runtime> runtime_;
};

// The application as the setup step and the event loop see it.
class App {
public:
    class EventLoop {
    public:
        virtual ~EventLoop() = default;
        [[noreturn]] virtual void run(App& app) = 0;
    };

    App(AppHandle handle, std::unique_ptr<EventLoop> loop)
        : handle_(std::move(handle)), loop_(std::move(loop)) {}

    const AppHandle& handle() const { return handle_; }
    // Gives the calling thread to the event loop; the process ends from inside it.
    [[noreturn]] void run() {
        loop_->run(*this);
        std::unreachable();  // the loop's own [[noreturn]] is not seen through the virtual call
    }

private:
    AppHandle handle_;
    std::unique_ptr<EventLoop> loop_;
};

// Answers an application command that a page sends through the bridge.
using CommandHandler = std::function<std::expected<nlohmann::json, Error>(
    std::string_view command, const nlohmann::json& arguments)>;
// Runs once when the event loop is ready; an error stops the program.
using SetupStep = std::function<std::expected<void, Error>(App& app)>;

// What a builder hands the backend when the application is built.
struct BuilderParts {
    std::string invoke_key;
    CommandHandler command_handler;
    SetupStep setup;
    std::vector<std::unique_ptr<Plugin>> plugins;
};

// The application builder, created with the framework's defaults: a fresh per-launch key for
// page-to-native commands, a command handler that handles no command, a setup step that does
// nothing and no plugins.
class Builder {
public:
    Builder();

    // Registers a plugin: one of the same name is removed first, the new one goes last.
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupStep step);

    // Creates the event loop and runtime and initialises the plugins in order. Each backend
    // implements it.
    std::expected<App, Error> build(AppContext context) &&;

    const BuilderParts& parts() const { return parts_; }

private:
    BuilderParts parts_;
};

// Builds a window with its web view; the attributes start from the framework's defaults.
class WebviewWindowBuilder {
public:
    WebviewWindowBuilder(const AppHandle& app, std::string label, url::Url external_url);

    WebviewWindowBuilder& title(std::string title);
    WebviewWindowBuilder& inner_size(double width, double height);
    WebviewWindowBuilder& min_inner_size(double width, double height);
    WebviewWindowBuilder& center();
    WebviewWindowBuilder& on_navigation(NavigationHook hook);
    WebviewWindowBuilder& on_new_window(NewWindowHook hook);

    std::expected<WebviewWindow, Error> build() &&;

    const WebviewWindowAttributes& attributes() const { return attributes_; }

private:
    AppHandle app_;
    WebviewWindowAttributes attributes_;
};

}  // namespace veltrane::platform
