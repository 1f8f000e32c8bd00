#include "platform/gtk/bridge.hpp"

#include <memory>
#include <optional>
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
  var limit = @LIMIT@;
  var tooLarge = @TOO_LARGE@;
  var budget = @BUDGET@;
  var overBudget = @OVER_BUDGET@;
  // The room that this frame's requests take until they are answered: the engine holds at
  // most two bytes for each character of a message.
  var inFlight = 0;
  function ready() { document.dispatchEvent(new CustomEvent('@READY@')); }
  // The page bridge writes the request's id first, so that a request too large to read, or
  // one that does not parse, is still answered.
  function requestId(detail) {
    var found = /^\{"id":(\d{1,15}),/.exec(detail.slice(0, 24));
    return found ? Number(found[1]) : undefined;
  }
  document.addEventListener('@PROBE@', ready);
  document.addEventListener('@REQUEST@', function (event) {
    var detail = event.detail;
    if (typeof detail !== 'string') return;
    var id = requestId(detail);
    if (id === undefined) return;
    function settle(answer) {
      answer.id = id;
      document.dispatchEvent(new CustomEvent('@ANSWER@', {detail: JSON.stringify(answer)}));
    }
    function refuse(error) { settle({ok: false, error: error}); }
    // A length in UTF-16 units is never more than the UTF-8 bytes that the native side counts.
    if (detail.length > limit) return refuse(tooLarge);
    var message;
    try {
      var request = JSON.parse(detail);
      message = JSON.stringify({key: key, url: location.href, command: request.command,
                                args: request.args});
    } catch (error) {
      return refuse('invalid bridge request');
    }
    // The frame's address travels too, and a page can make it long.
    if (message.length > limit) return refuse(tooLarge);
    var room = 2 * message.length;
    if (inFlight + room > budget) return refuse(overBudget);
    var open = channel();
    if (!open) return refuse('the page bridge is not available');
    inFlight += room;
    function answered(answer) {
      inFlight -= room;
      settle(answer);
    }
    // The native side gives room to the requests of every frame; the request follows only once
    // it has some, carrying the ticket that gives the room back.
    open.postMessage(JSON.stringify({key: key, reserve: room})).then(function (text) {
      var granted = JSON.parse(text);
      if (!granted.ok) return granted;
      var ticketed = '{"ticket":' + granted.ticket + ',' + message.slice(1);
      message = undefined;
      return open.postMessage(ticketed).then(JSON.parse);
    }).then(answered, function (error) {
      answered({ok: false, error: String(error && error.message || error)});
    });
  });
  ready();
})();
)js";

std::string relay_script(std::string_view invoke_key) {
    const std::string limit = std::to_string(bridge_request_limit);
    const std::string too_large = nlohmann::json(bridge_request_too_large_text()).dump();
    const std::string budget = std::to_string(bridge_in_flight_budget);
    const std::string over_budget = nlohmann::json(bridge_in_flight_budget_text()).dump();
    return fill_script(relay_template, {{"@CHANNEL@", relay_channel},
                                        {"@KEY@", nlohmann::json(invoke_key).dump()},
                                        {"@LIMIT@", limit},
                                        {"@TOO_LARGE@", too_large},
                                        {"@BUDGET@", budget},
                                        {"@OVER_BUDGET@", over_budget},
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

// The message's text (empty when it is not a text), or nothing when it is longer than the bridge
// takes: its length is read before the engine's value is copied out as UTF-8.
std::optional<std::string> bounded_message_text(JSCValue* message) {
    if (!jsc_value_is_string(message))
        return std::string();
    JSCValue* length = jsc_value_object_get_property(message, "length");
    const double units = jsc_value_to_double(length);
    g_object_unref(length);
    if (units > static_cast<double>(bridge_request_limit))
        return std::nullopt;
    gsize size = 0;
    GBytes* bytes = jsc_value_to_string_as_bytes(message);
    if (!bytes)
        return std::string();
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// One web view's bridge: what it answers with, and the room its pages' requests take.
struct Bridge {
    BridgeEndpoint endpoint;
    BridgeBudget budget;
};
using SharedBridge = std::shared_ptr<Bridge>;

gboolean on_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    Bridge& bridge = **static_cast<SharedBridge*>(data);
    const auto text = bounded_message_text(message);
    const std::string answer = text ? answer_bridge_message(bridge.endpoint, bridge.budget, *text)
                                    : bridge_failure_answer(bridge_request_too_large_text());
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), answer.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

// A new top-level page replaces every frame of the old one, and is what follows a web process
// that ended: what the old frames' requests still hold is given back, since those that were
// never sent will not come now.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED)
        (*static_cast<SharedBridge*>(data))->budget.release_all();
}

// Connects `handler` to `signal` of `object` with its own hold on the bridge.
void connect_to_bridge(gpointer object, const char* signal, GCallback handler,
                       const SharedBridge& bridge) {
    g_signal_connect_data(
        object, signal, handler, new SharedBridge(bridge),
        [](gpointer data, GClosure*) { delete static_cast<SharedBridge*>(data); },
        static_cast<GConnectFlags>(0));
}

}  // namespace

void install_page_bridge(WebKitWebView* view, BridgeEndpoint endpoint,
                         std::string_view pattern_name) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    add_script(content, page_bridge_script(pattern_name), nullptr);
    add_script(content, std::string(drag_region_script), nullptr);
    add_script(content, relay_script(endpoint.invoke_key), relay_world);

    // The bridge lives as long as the longer-lived of the content manager and the web view.
    const auto bridge = std::make_shared<Bridge>(Bridge{.endpoint = std::move(endpoint)});
    const std::string signal = std::string("script-message-with-reply-received::") + relay_channel;
    connect_to_bridge(content, signal.c_str(), G_CALLBACK(on_request), bridge);
    connect_to_bridge(view, "load-changed", G_CALLBACK(on_load_changed), bridge);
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
