#include "platform/gtk/asset_scheme.hpp"

#include <string>

#include "platform/asset_protocol.hpp"

namespace veltrane::platform::gtk {

namespace {

constexpr const char* scheme = "veltrane";

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const auto& assets = *static_cast<const Assets*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto asset = serve_asset(assets, uri);
    if (!asset) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s",
                                    asset_request_path(uri).c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const auto size = static_cast<gsize>(asset->body.size());
    GBytes* bytes = g_bytes_new(asset->body.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const Assets& assets) {
    webkit_web_context_register_uri_scheme(context, scheme, answer, const_cast<Assets*>(&assets),
                                           nullptr);
}

}  // namespace veltrane::platform::gtk
