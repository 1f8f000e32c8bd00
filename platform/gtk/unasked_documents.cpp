#include "platform/gtk/unasked_documents.hpp"

#include <cstring>

#include "platform/gtk/top_frame_loads.hpp"
#include "platform/gtk/web_extension/window_messages.hpp"

namespace veltrane::platform::gtk {

namespace {

constexpr const char* state_key = "veltrane-unasked-documents";

struct PutBack {
    std::string start_address;
    // The last page fetched from the web that the view showed.
    std::string last_address;
    bool pending = false;
};

PutBack* put_back_of(WebKitWebView* view) {
    return static_cast<PutBack*>(g_object_get_data(G_OBJECT(view), state_key));
}

void follow_commits(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    // Only a web page commits after its request was let through; it ends the putting back.
    if (uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"))) {
        auto& put_back = *static_cast<PutBack*>(data);
        put_back.last_address = uri;
        put_back.pending = false;
    }
}

gboolean take_report(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
    if (std::strcmp(webkit_user_message_get_name(message),
                    web_extension::unasked_top_document_message) != 0)
        return FALSE;
    auto& put_back = *static_cast<PutBack*>(data);
    put_back.pending = true;
    load_in_top_frame(
        view, put_back.last_address.empty() ? put_back.start_address : put_back.last_address);
    return TRUE;
}

}  // namespace

void put_back_unasked_documents(WebKitWebView* view, std::string start_address) {
    auto* put_back = new PutBack{.start_address = std::move(start_address)};
    // Lives as long as the web view.
    g_object_set_data_full(G_OBJECT(view), state_key, put_back,
                           [](gpointer data) { delete static_cast<PutBack*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(follow_commits), put_back);
    g_signal_connect(view, "user-message-received", G_CALLBACK(take_report), put_back);
}

bool putting_back_the_app(WebKitWebView* view) {
    const PutBack* put_back = put_back_of(view);
    return put_back && put_back->pending;
}

}  // namespace veltrane::platform::gtk
