#include "platform/gtk/load_failures.hpp"

#include <string>

#include "platform/gtk/top_frame_loads.hpp"
#include "platform/gtk/web_extension/top_frame_gate.hpp"

namespace veltrane::platform::gtk {

namespace {

// Failures for which the engine shows no error page either.
bool shows_nothing(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

gboolean show_failure(WebKitWebView* view, WebKitLoadEvent, gchar* failing_uri, GError* error,
                      gpointer) {
    // The web process sends a request it stopped to an address nobody serves.
    if (failing_uri && web_extension::stopped_request_address == failing_uri)
        return TRUE;
    if (shows_nothing(error))
        return FALSE;
    char* text = g_markup_escape_text(error->message, -1);
    load_html_in_top_frame(view, std::string("<html><body>") + text + "</body></html>");
    g_free(text);
    return TRUE;
}

}  // namespace

void show_load_failures(WebKitWebView* view) {
    g_signal_connect(view, "load-failed", G_CALLBACK(show_failure), nullptr);
}

}  // namespace veltrane::platform::gtk
