// The program's part in each web process: it stops a request for the top frame's document
// that the navigation policy does not keep before the request is sent. The window's process
// hands it the app's host when the engine starts a web process, a restarted one included.
#include <string>

#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include "platform/gtk/web_extension/top_request_gate.hpp"

namespace veltrane::platform::gtk::web_extension {

namespace {

std::optional<std::string_view> fetch_destination(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

// A stopped request goes to an address that nobody serves, so that the engine fails its load
// without a request leaving; cancelling it outright (answering TRUE) would have the engine
// commit an empty page in the top frame's place.
gboolean guard_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*,
                       gpointer host) {
    const char* address = webkit_uri_request_get_uri(request);
    const char* top_frame = webkit_web_page_get_uri(page);
    const OutgoingRequest outgoing{
        .address = address ? address : "",
        .fetch_destination = fetch_destination(request),
        .top_frame_address = top_frame ? top_frame : "",
    };
    if (stops_request(outgoing, *static_cast<const std::string*>(host)))
        webkit_uri_request_set_uri(request, std::string(stopped_request_address).c_str());
    return FALSE;
}

void guard_page(WebKitWebExtension*, WebKitWebPage* page, gpointer host) {
    g_signal_connect(page, "send-request", G_CALLBACK(guard_request), host);
}

}  // namespace

}  // namespace veltrane::platform::gtk::web_extension

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
    using namespace veltrane::platform::gtk::web_extension;
    auto* variant = const_cast<GVariant*>(data);
    // Without the host no address of the app is kept, so every top-level request for it is
    // stopped: a broken hand-over shows as a window that loads nothing, never as an open gate.
    const bool has_host = variant && g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING);
    // Lives as long as the web process.
    auto* host = new std::string(has_host ? g_variant_get_string(variant, nullptr) : "");
    g_signal_connect(extension, "page-created", G_CALLBACK(guard_page), host);
}
