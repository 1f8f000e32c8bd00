// The program's part in each web process: the top frame leaves its document only for the top
// page's own navigations and the window's loads, and no request leaves for a document that the
// navigation policy does not keep. The window's process hands it the app's host when the engine
// starts a web process, a restarted one included.
#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include "platform/gtk/web_extension/page_guard.hpp"
#include "platform/gtk/web_extension/window_messages.hpp"
#include "platform/test_fault.hpp"

namespace veltrane::platform::gtk::web_extension {

namespace {

void guard_created_page(WebKitWebExtension*, WebKitWebPage* page, gpointer settings) {
    guard_page(page, *static_cast<const GuardSettings*>(settings));
}

void watch_new_window_object(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                             gpointer settings) {
    watch_top_document(page, frame, *static_cast<const GuardSettings*>(settings));
}

// Without the window's data no address of the app is kept and no departure is refused by
// text the window knows: a broken hand-over shows as a window that loads nothing, never as an
// open gate.
GuardSettings read_settings(const GVariant* data) {
    auto* variant = const_cast<GVariant*>(data);
    GuardSettings settings{.world = webkit_script_world_new_with_name("veltrane-top-frame-gate")};
    if (variant && g_variant_is_of_type(variant, G_VARIANT_TYPE(initialisation_format))) {
        const char* host = nullptr;
        const char* refusal = nullptr;
        g_variant_get(variant, "(&s&s)", &host, &refusal);
        settings.app_host = host;
        settings.refusal = refusal;
    }
    return settings;
}

}  // namespace

}  // namespace veltrane::platform::gtk::web_extension

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
    using namespace veltrane::platform::gtk::web_extension;
    // Test builds only: a web process without its gate, to show what the window's own checks
    // hold by themselves.
    if (veltrane::platform::injected_fault("web-process-gate"))
        return;
    // Lives as long as the web process.
    auto* settings = new GuardSettings(read_settings(data));
    g_signal_connect(extension, "page-created", G_CALLBACK(guard_created_page), settings);
    g_signal_connect(settings->world, "window-object-cleared", G_CALLBACK(watch_new_window_object),
                     settings);
}
