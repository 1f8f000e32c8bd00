#include "platform/gtk/top_frame_loads.hpp"

#include "platform/gtk/web_extension/window_messages.hpp"

namespace veltrane::platform::gtk {

namespace {

constexpr const char* own_page_key = "veltrane-windows-own-page";

void forget_own_page_on_other_commits(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED &&
        g_strcmp0(webkit_web_view_get_uri(view), "about:blank") != 0)
        g_object_set_data(G_OBJECT(view), own_page_key, nullptr);
}

}  // namespace

// Sent on the connection that carries the load itself, so it arrives first.
void announce_window_load(WebKitWebView* view, const char* address) {
    webkit_web_view_send_message_to_page(
        view,
        webkit_user_message_new(web_extension::window_load_message, g_variant_new_string(address)),
        nullptr, nullptr, nullptr);
}

void load_in_top_frame(WebKitWebView* view, const std::string& address) {
    announce_window_load(view, address.c_str());
    webkit_web_view_load_uri(view, address.c_str());
}

void load_html_in_top_frame(WebKitWebView* view, const std::string& html) {
    if (!g_object_get_data(G_OBJECT(view), own_page_key))
        g_signal_connect(view, "load-changed", G_CALLBACK(forget_own_page_on_other_commits),
                         nullptr);
    g_object_set_data(G_OBJECT(view), own_page_key, GINT_TO_POINTER(1));
    announce_window_load(view, "about:blank");
    webkit_web_view_load_html(view, html.c_str(), nullptr);
}

bool shows_windows_own_page(WebKitWebView* view) {
    return g_object_get_data(G_OBJECT(view), own_page_key) != nullptr;
}

}  // namespace veltrane::platform::gtk
