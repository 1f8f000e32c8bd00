#pragma once

// A small in-memory backend for unit tests: a runtime that records the windows it is asked to
// create, windows that record what is asked of them, and a link opener that records its
// hand-offs. Each can be told to fail.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app.hpp"
#include "platform/error.hpp"
#include "platform/opener.hpp"
#include "platform/plugin.hpp"
#include "platform/url/url.hpp"
#include "platform/window.hpp"

namespace veltrane::fake {

// A window with its web view. Like a real one, it asks its navigation hook (when it has one)
// before it loads an address.
class Window final : public platform::Window {
  public:
    explicit Window(std::string label, platform::NavigationHook on_navigation = {})
        : on_navigation(std::move(on_navigation)), label_(std::move(label)) {}

    std::string_view label() const override { return label_; }

    std::expected<void, platform::Error> unminimize() override {
        calls.emplace_back("unminimize");
        if (unminimize_error) {
            return std::unexpected(*unminimize_error);
        }
        return {};
    }

    std::expected<void, platform::Error> set_focus() override {
        calls.emplace_back("set_focus");
        if (set_focus_error) {
            return std::unexpected(*set_focus_error);
        }
        return {};
    }

    std::expected<void, platform::Error> navigate(const url::Url& address) override {
        calls.push_back("navigate " + std::string(address.href()));
        if (navigate_error) {
            return std::unexpected(*navigate_error);
        }
        if (!on_navigation || on_navigation(address)) {
            loaded.emplace_back(address.href());
        }
        return {};
    }

    // How often an operation ("unminimize", "set_focus", "navigate") was called.
    std::size_t count(std::string_view operation) const {
        return std::ranges::count_if(calls, [&](const std::string& call) {
            return call == operation || call.starts_with(std::string(operation) + " ");
        });
    }

    // Every call in order: "unminimize", "set_focus", "navigate <address>".
    std::vector<std::string> calls;
    // The addresses that the web view went on to load.
    std::vector<std::string> loaded;
    std::optional<platform::Error> unminimize_error;
    std::optional<platform::Error> set_focus_error;
    std::optional<platform::Error> navigate_error;
    platform::NavigationHook on_navigation;

  private:
    std::string label_;
};

// The link opener, plugin "opener", recording each hand-off instead of making it.
class Opener final : public platform::opener::Opener {
  public:
    struct Request {
        std::string url;
        std::optional<std::string> with;
    };

    std::expected<void, platform::Error> initialize(const platform::AppHandle&,
                                                    const nlohmann::json&) override {
        return {};
    }

    std::expected<void, platform::Error> open_url(std::string_view url,
                                                  std::optional<std::string_view> with) override {
        requests.push_back(
            {std::string(url), with ? std::optional<std::string>(*with) : std::nullopt});
        if (error) {
            return std::unexpected(*error);
        }
        return {};
    }

    std::vector<Request> requests;
    // When set, every hand-off fails with it (after being recorded).
    std::optional<platform::Error> error;
};

class Runtime final : public platform::Runtime {
  public:
    const AppContext& context() const override {
        if (app_context == nullptr) {
            std::fputs("fake::Runtime: the test gave no AppContext\n", stderr);
            std::abort();
        }
        return *app_context;
    }

    platform::Plugin* plugin(std::string_view name) const override {
        auto found = std::ranges::find_if(
            plugins, [&](const std::unique_ptr<platform::Plugin>& p) { return p->name() == name; });
        return found == plugins.end() ? nullptr : found->get();
    }

    std::optional<platform::WebviewWindow> get_webview_window(std::string_view label) override {
        auto found = std::ranges::find_if(
            windows, [&](const std::shared_ptr<Window>& w) { return w->label() == label; });
        if (found == windows.end()) {
            return std::nullopt;
        }
        return platform::WebviewWindow(*found);
    }

    std::expected<platform::WebviewWindow, platform::Error> create_webview_window(
        platform::WebviewWindowAttributes attributes) override {
        created.push_back(attributes);
        if (create_error) {
            return std::unexpected(*create_error);
        }
        return platform::WebviewWindow(add_window(attributes.label, attributes.on_navigation));
    }

    template <class P>
    P& add_plugin(std::unique_ptr<P> plugin) {
        P& added = *plugin;
        plugins.push_back(std::move(plugin));
        return added;
    }
    Opener& add_opener() { return add_plugin(std::make_unique<Opener>()); }

    std::shared_ptr<Window> add_window(std::string label, platform::NavigationHook hook = {}) {
        windows.push_back(std::make_shared<Window>(std::move(label), std::move(hook)));
        return windows.back();
    }
    void close_window(std::string_view label) {
        std::erase_if(windows,
                      [&](const std::shared_ptr<Window>& w) { return w->label() == label; });
    }

    // The context that context() answers with; tests that need one point it at theirs.
    const AppContext* app_context = nullptr;
    // The attributes of every window the runtime was asked to create, in order.
    std::vector<platform::WebviewWindowAttributes> created;
    // When set, window creation fails with it (after the attributes are recorded).
    std::optional<platform::Error> create_error;
    std::vector<std::unique_ptr<platform::Plugin>> plugins;
    std::vector<std::shared_ptr<Window>> windows;
};

// An application on the fake runtime. Its event loop cannot run; the tests call the pieces
// that the loop would call.
struct Application {
    class Loop final : public platform::App::EventLoop {
      public:
        [[noreturn]] void run(platform::App&) override {
            std::fputs("fake::Application: the event loop cannot run in a unit test\n", stderr);
            std::abort();
        }
    };

    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // Window hooks hold handles on the runtime; dropping the windows ends that cycle, as
    // closing them does in the real framework.
    ~Application() {
        runtime->windows.clear();
        runtime->created.clear();
    }

    std::shared_ptr<Runtime> runtime = std::make_shared<Runtime>();
    platform::AppHandle handle{runtime};
    platform::App app{handle, std::make_unique<Loop>()};
};

}  // namespace veltrane::fake
