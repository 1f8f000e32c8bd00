#include "platform/gtk/web_extension/page_guard.hpp"

#include <cstring>

#include "platform/gtk/web_extension/top_frame_gate.hpp"
#include "platform/gtk/web_extension/top_gate_script.hpp"
#include "platform/gtk/web_extension/window_messages.hpp"

namespace veltrane::platform::gtk::web_extension {

namespace {

constexpr const char* gate_key = "veltrane-top-frame-gate";

TopFrameGate& gate_of(WebKitWebPage* page) {
    return *static_cast<TopFrameGate*>(g_object_get_data(G_OBJECT(page), gate_key));
}

std::optional<std::string_view> fetch_destination(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

// A stopped request goes to an address that nobody serves, so that the engine fails its load
// without a request leaving; cancelling it outright (answering TRUE) would have the engine
// commit an empty page in the frame's place.
gboolean guard_request(WebKitWebPage* page, WebKitURIRequest* request,
                       WebKitURIResponse* redirect_response, gpointer) {
    const char* address = webkit_uri_request_get_uri(request);
    const char* top_frame = webkit_web_page_get_uri(page);
    const char* redirected_from =
        redirect_response ? webkit_uri_response_get_uri(redirect_response) : nullptr;
    const OutgoingRequest outgoing{
        .address = address ? address : "",
        .fetch_destination = fetch_destination(request),
        .top_frame_address = top_frame ? top_frame : "",
        .redirected_from =
            redirected_from ? std::optional<std::string_view>(redirected_from) : std::nullopt,
    };
    if (gate_of(page).stops_request(outgoing))
        webkit_uri_request_set_uri(request, std::string(stopped_request_address).c_str());
    return FALSE;
}

bool is_web_address(const char* address) {
    return g_str_has_prefix(address, "http:") || g_str_has_prefix(address, "https:");
}

std::string evaluated_text(JSCContext* context, const char* script) {
    JSCValue* value = jsc_context_evaluate(context, script, -1);
    char* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return result;
}

// The engine names the top frame's new address as its load starts, and as its document moves
// within itself. A document that needs no request replaces the page without a further sign; it
// is decided here and refused once it has taken the top frame (stopping its load this early
// leaves the frame loading nothing for ever).
void follow_top_address(WebKitWebPage* page, GParamSpec*, gpointer settings) {
    const char* address = webkit_web_page_get_uri(page);
    if (!address)
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(
        webkit_web_page_get_main_frame(page), static_cast<GuardSettings*>(settings)->world);
    if (evaluated_text(context, "document.URL") == address)
        gate_of(page).top_document_moved(address);
    else if (!is_web_address(address))
        gate_of(page).local_document_starts(address);
    g_object_unref(context);
}

// Tells the window; the document's own navigations explain nothing meanwhile.
void refuse_unasked_document(WebKitWebPage* page, const std::string& address) {
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(unasked_top_document_message,
                                g_variant_new_string(address.c_str())),
        nullptr, nullptr, nullptr);
}

gboolean take_window_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (std::strcmp(webkit_user_message_get_name(message), window_load_message) != 0)
        return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
        gate_of(page).expect_window_load(g_variant_get_string(parameters, nullptr));
    return TRUE;
}

void announce(const char* address, gpointer page) {
    if (address)
        gate_of(static_cast<WebKitWebPage*>(page)).announce(address);
}

gboolean may_leave(gpointer page) {
    return gate_of(static_cast<WebKitWebPage*>(page)).may_leave();
}

}  // namespace

void guard_page(WebKitWebPage* page, const GuardSettings& settings) {
    g_object_set_data_full(G_OBJECT(page), gate_key, new TopFrameGate(settings.app_host),
                           [](gpointer gate) { delete static_cast<TopFrameGate*>(gate); });
    g_signal_connect(page, "send-request", G_CALLBACK(guard_request), nullptr);
    g_signal_connect(page, "notify::uri", G_CALLBACK(follow_top_address),
                     const_cast<GuardSettings*>(&settings));
    g_signal_connect(page, "user-message-received", G_CALLBACK(take_window_message), nullptr);
}

void watch_top_document(WebKitWebPage* page, WebKitFrame* frame, const GuardSettings& settings) {
    if (!webkit_frame_is_main_frame(frame))
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, settings.world);
    const std::string address = evaluated_text(context, "document.URL");
    if (!gate_of(page).accepts_top_document(address))
        refuse_unasked_document(page, address);
    JSCValue* install = jsc_context_evaluate(context, top_gate_script, -1);
    JSCValue* announce_function = jsc_value_new_function(
        context, nullptr, G_CALLBACK(announce), page, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    JSCValue* may_leave_function = jsc_value_new_function(context, nullptr, G_CALLBACK(may_leave),
                                                          page, nullptr, G_TYPE_BOOLEAN, 0);
    JSCValue* done = jsc_value_function_call(install, JSC_TYPE_VALUE, announce_function,
                                             JSC_TYPE_VALUE, may_leave_function, G_TYPE_STRING,
                                             settings.refusal.c_str(), G_TYPE_NONE);
    for (JSCValue* value : {done, may_leave_function, announce_function, install})
        g_object_unref(value);
    g_object_unref(context);
}

}  // namespace veltrane::platform::gtk::web_extension
