#include "platform/gtk/bridge.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/gtk/runtime.hpp"

namespace veltrane::platform::gtk {

namespace {

// The script world of the relay and the message channel that only that world sees.
constexpr const char* relay_world = "veltrane-bridge";
constexpr const char* relay_channel = "veltrane";

constexpr std::string_view relay_template = R"js(
(function () {
  // The engine may hand the channel to this world only after the document has started.
  function channel() {
    var handlers = window.webkit && window.webkit.messageHandlers;
    return handlers && handlers['@CHANNEL@'];
  }
  var key = @KEY@;
  function ready() { document.dispatchEvent(new CustomEvent('@READY@')); }
  document.addEventListener('@PROBE@', ready);
  document.addEventListener('@REQUEST@', function (event) {
    if (typeof event.detail !== 'string') return;
    var request;
    try { request = JSON.parse(event.detail); } catch (error) { return; }
    if (!request || typeof request.id !== 'number') return;
    var id = request.id;
    function settle(answer) {
      answer.id = id;
      document.dispatchEvent(new CustomEvent('@ANSWER@', {detail: JSON.stringify(answer)}));
    }
    var message = JSON.stringify({key: key, url: location.href, command: request.command,
                                  args: request.args});
    var open = channel();
    if (!open) {
      settle({ok: false, error: 'the page bridge is not available'});
      return;
    }
    open.postMessage(message).then(
      function (text) { settle(JSON.parse(text)); },
      function (error) { settle({ok: false, error: String(error && error.message || error)}); });
  });
  ready();
})();
)js";

std::string relay_script(std::string_view invoke_key) {
    return fill_script(relay_template, {{"@CHANNEL@", relay_channel},
                                        {"@KEY@", nlohmann::json(invoke_key).dump()},
                                        {"@REQUEST@", bridge_request_event},
                                        {"@ANSWER@", bridge_answer_event},
                                        {"@PROBE@", bridge_probe_event},
                                        {"@READY@", bridge_ready_event}});
}

// Adds a script that runs at the start of every frame's document, in the page's own world
// or, when one is named, in that world.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(
                  source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

gboolean on_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    const auto& endpoint = *static_cast<const BridgeEndpoint*>(data);
    std::string text;
    if (jsc_value_is_string(message)) {
        char* chars = jsc_value_to_string(message);
        text = chars;
        g_free(chars);
    }
    const std::string answer = answer_bridge_message(endpoint, text);
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), answer.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

void free_endpoint(gpointer data, GClosure*) {
    delete static_cast<BridgeEndpoint*>(data);
}

}  // namespace

void install_page_bridge(WebKitWebView* view, BridgeEndpoint endpoint,
                         std::string_view pattern_name) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    add_script(content, page_bridge_script(pattern_name), nullptr);
    add_script(content, std::string(drag_region_script), nullptr);
    add_script(content, relay_script(endpoint.invoke_key), relay_world);

    // The endpoint lives as long as the connection, that is as long as the content manager.
    const std::string signal = std::string("script-message-with-reply-received::") + relay_channel;
    g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_request),
                          new BridgeEndpoint(std::move(endpoint)), free_endpoint,
                          static_cast<GConnectFlags>(0));
    webkit_user_content_manager_register_script_message_handler_with_reply(content, relay_channel,
                                                                           relay_world);
}

void install_page_bridge(WebKitWebView* view, const GtkRuntime& runtime, const std::string& label) {
    // Every window of this backend holds one web view, labelled like the window.
    install_page_bridge(view,
                        BridgeEndpoint{
                            .gate = &runtime.command_gate(),
                            .command_handler = runtime.parts().command_handler,
                            .invoke_key = runtime.parts().invoke_key,
                            .window_label = label,
                            .webview_label = label,
                        },
                        bridge_script_name(runtime.context().bridge_pattern));
}

}  // namespace veltrane::platform::gtk
