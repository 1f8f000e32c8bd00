#include "src/second_instance.hpp"

namespace veltrane {

std::optional<platform::WebviewWindow> find_main_window(const platform::AppHandle& app) {
    return app.get_webview_window("main");
}

void on_second_instance(const platform::AppHandle& app, std::vector<std::string>, std::string) {
    auto window = find_main_window(app);
    if (!window) {
        return;
    }
    // Restore first: focusing a minimised window does nothing. Failures change nothing the
    // user could act on, so they are dropped.
    (void)window->unminimize();
    (void)window->set_focus();
}

}  // namespace veltrane
