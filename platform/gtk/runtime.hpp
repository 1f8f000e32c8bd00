#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/app.hpp"
#include "platform/command_check.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::gtk {

class GtkWebviewWindow;

// The running application: its context, its plugins and its open windows. Lives on the main
// thread for the rest of the process.
class GtkRuntime final : public Runtime, public std::enable_shared_from_this<GtkRuntime> {
  public:
    GtkRuntime(AppContext context, BuilderParts parts);

    const AppContext& context() const override { return context_; }
    Plugin* plugin(std::string_view name) const override;
    std::optional<WebviewWindow> get_webview_window(std::string_view label) override;
    std::expected<WebviewWindow, Error> create_webview_window(
        WebviewWindowAttributes attributes) override;

    AppHandle handle() { return AppHandle(shared_from_this()); }
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return parts_.plugins; }
    const BuilderParts& parts() const { return parts_; }
    // Page requests are checked against the context's permission authority under this lock.
    const CommandGate& command_gate() const { return command_gate_; }
    // The setup step, taken out of its slot so that it runs at most once.
    SetupStep take_setup();
    // What the plugins place at the start of every page.
    std::vector<std::string> page_scripts() const;
    // The engine's context that every web view shares, made with the first window.
    std::expected<WebKitWebContext*, Error> web_context();

    // Called when a window has been destroyed; ends the event loop when it was the last one.
    void forget_window(const std::string& label);

  private:
    AppContext context_;
    BuilderParts parts_;
    CommandGate command_gate_{context_.permission_authority};
    WebKitWebContext* web_context_ = nullptr;
    std::map<std::string, std::shared_ptr<GtkWebviewWindow>, std::less<>> windows_;
};

}  // namespace veltrane::platform::gtk
