#include "platform/page_bridge.hpp"

#include <nlohmann/json.hpp>

#include "platform/asset_protocol.hpp"

namespace veltrane::platform {

namespace {

constexpr std::string_view page_bridge_template = R"js(
(function () {
  if (window.__VELTRANE__) return;
  var pending = new Map();
  var last = 0;
  var relayReady = false;
  var unsent = [];
  function send(request) {
    document.dispatchEvent(new CustomEvent('@REQUEST@', {detail: request}));
  }
  document.addEventListener('@READY@', function () {
    if (relayReady) return;
    relayReady = true;
    unsent.splice(0).forEach(send);
  });
  document.addEventListener('@ANSWER@', function (event) {
    if (typeof event.detail !== 'string') return;
    var answer = JSON.parse(event.detail);
    var waiting = pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (answer.ok) waiting.resolve(answer.value);
    else waiting.reject(answer.error);
  });
  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var id = ++last;
      var request;
      try {
        request = JSON.stringify({id: id, command: String(command), args: args === undefined ? {} : args});
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, {resolve: resolve, reject: reject});
      if (relayReady) send(request);
      else unsent.push(request);
    });
  }
  window.__VELTRANE__ = {invoke: invoke, pattern: '@PATTERN@'};
  document.dispatchEvent(new CustomEvent('@PROBE@'));
})();
)js";

// Texts from a command handler may hold bytes that are not UTF-8; they are replaced rather
// than failing the answer.
std::string serialise(const nlohmann::json& answer) {
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string failure(std::string error) {
    return serialise(nlohmann::json{{"ok", false}, {"error", std::move(error)}});
}

bool on_local_origin(const url::Url& url) {
    const auto host = url.host_str();
    return host && !url.port_number() &&
           std::string(url.scheme()) + "://" + std::string(*host) == local_origin;
}

}  // namespace

const std::string_view drag_region_script = R"js(
(function () {
  document.addEventListener('mousedown', function (event) {
    var target = event.target;
    if (event.button !== 0 || !target || typeof target.hasAttribute !== 'function' ||
        !target.hasAttribute('data-veltrane-drag-region')) return;
    var bridge = window.__VELTRANE__;
    if (!bridge || typeof bridge.invoke !== 'function') return;
    // Dragging a title bar selects no text.
    event.preventDefault();
    var command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize'
                                     : 'plugin:window|start_dragging';
    Promise.resolve()
      .then(function () { return bridge.invoke(command, {}); })
      .catch(function () {});
  });
})();
)js";

std::string fill_script(
    std::string_view script,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text(script);
    for (const auto& [placeholder, value] : values) {
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

std::string page_bridge_script(std::string_view pattern_name) {
    return fill_script(page_bridge_template, {{"@ANSWER@", bridge_answer_event},
                                              {"@REQUEST@", bridge_request_event},
                                              {"@READY@", bridge_ready_event},
                                              {"@PROBE@", bridge_probe_event},
                                              {"@PATTERN@", pattern_name}});
}

std::string answer_bridge_message(const BridgeEndpoint& endpoint, std::string_view message) {
    const nlohmann::json request = nlohmann::json::parse(message, nullptr, false);
    if (!request.is_object() || !request.contains("key") || !request["key"].is_string() ||
        !request.contains("url") || !request["url"].is_string() || !request.contains("command") ||
        !request["command"].is_string()) {
        return failure("invalid bridge request");
    }
    if (request["key"].get_ref<const std::string&>() != endpoint.invoke_key) {
        return failure("invalid invoke key");
    }
    const std::string& command = request["command"].get_ref<const std::string&>();
    const auto page = url::Url::parse(request["url"].get_ref<const std::string&>());
    if (!page) {
        return failure(refusal_text(command));
    }
    RequestContext context = on_local_origin(*page) ? RequestContext{LocalRequest{}}
                                                    : RequestContext{RemoteRequest{*page}};
    const auto route = endpoint.gate->check(CommandRequest{
        .command = command,
        .context = std::move(context),
        .window_label = endpoint.window_label,
        .webview_label = endpoint.webview_label,
    });
    if (!route) {
        return failure(route.error().description);
    }
    if (std::holds_alternative<ChannelFetchRoute>(*route)) {
        // No command of this program leaves data on a channel.
        return failure("channel data not found");
    }
    if (const auto* plugin = std::get_if<PluginRoute>(&*route)) {
        return failure("plugin " + plugin->plugin + " has no command " + plugin->command);
    }
    static const nlohmann::json no_arguments = nlohmann::json::object();
    const nlohmann::json& arguments = request.contains("args") ? request["args"] : no_arguments;
    auto value = endpoint.command_handler(command, arguments);
    if (!value) {
        return failure(value.error().description);
    }
    return serialise(nlohmann::json{{"ok", true}, {"value", std::move(*value)}});
}

}  // namespace veltrane::platform
