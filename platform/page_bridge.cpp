#include "platform/page_bridge.hpp"

#include <optional>
#include <string>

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

using parse_event = nlohmann::json::parse_event_t;

bool opens_container(parse_event event) {
    return event == parse_event::object_start || event == parse_event::array_start;
}

// The request's own members without its arguments: every array or object below the top level
// is skipped unbuilt, so that nothing the page sent is held before the check refuses it.
nlohmann::json parse_envelope(std::string_view message) {
    return nlohmann::json::parse(
        message,
        [](int depth, parse_event event, nlohmann::json&) {
            return depth == 0 || !opens_container(event);
        },
        false);
}

// The request's arguments ({} when it has none), or nothing when they are nested deeper than
// the bound; what lies below the bound is never built.
std::optional<nlohmann::json> parse_arguments(std::string_view message) {
    bool in_arguments = false;
    bool too_deep = false;
    nlohmann::json request = nlohmann::json::parse(
        message,
        [&](int depth, parse_event event, nlohmann::json& parsed) {
            if (depth == 1 && event == parse_event::key) {
                in_arguments = parsed == "args";
                return in_arguments;
            }
            if (in_arguments && opens_container(event) && depth > bridge_nesting_limit) {
                too_deep = true;
                return false;
            }
            return true;
        },
        false);
    if (too_deep) {
        return std::nullopt;
    }
    if (!request.is_object() || !request.contains("args")) {
        return nlohmann::json::object();
    }
    return std::move(request["args"]);
}

bool is_text_member(const nlohmann::json& request, const char* name) {
    return request.is_object() && request.contains(name) && request[name].is_string();
}

bool is_count_member(const nlohmann::json& request, const char* name) {
    return request.is_object() && request.contains(name) && request[name].is_number_unsigned();
}

std::string answer_reservation(BridgeBudget& budget, const nlohmann::json& bytes) {
    if (!bytes.is_number_unsigned()) {
        return bridge_failure_answer("invalid bridge request");
    }
    const auto ticket = budget.reserve(bytes.get<std::size_t>(), BridgeBudget::Clock::now());
    if (!ticket) {
        return bridge_failure_answer(bridge_in_flight_budget_text());
    }
    return serialise(nlohmann::json{{"ok", true}, {"ticket", *ticket}});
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

std::string bridge_failure_answer(std::string error) {
    return serialise(nlohmann::json{{"ok", false}, {"error", std::move(error)}});
}

std::string bridge_request_too_large_text() {
    return "bridge request larger than " + std::to_string(bridge_request_limit) + " bytes";
}

std::string bridge_request_too_deep_text() {
    return "bridge request arguments nested deeper than " + std::to_string(bridge_nesting_limit) +
           " levels";
}

std::string bridge_in_flight_budget_text() {
    return "bridge requests in flight would exceed " + std::to_string(bridge_in_flight_budget) +
           " bytes";
}

std::string answer_bridge_message(const BridgeEndpoint& endpoint, BridgeBudget& budget,
                                  std::string_view message) {
    if (message.size() > bridge_request_limit) {
        return bridge_failure_answer(bridge_request_too_large_text());
    }
    const nlohmann::json request = parse_envelope(message);
    if (!is_text_member(request, "key")) {
        return bridge_failure_answer("invalid bridge request");
    }
    if (request["key"].get_ref<const std::string&>() != endpoint.invoke_key) {
        return bridge_failure_answer("invalid invoke key");
    }
    if (request.contains("reserve")) {
        return answer_reservation(budget, request["reserve"]);
    }
    if (!is_count_member(request, "ticket") || !is_text_member(request, "url") ||
        !is_text_member(request, "command")) {
        return bridge_failure_answer("invalid bridge request");
    }
    // A request whose room lapsed or went with its page is answered all the same: it is here,
    // and refusing it would hold nothing less.
    budget.release(request["ticket"].get<std::uint64_t>());
    const std::string& command = request["command"].get_ref<const std::string&>();
    const auto page = url::Url::parse(request["url"].get_ref<const std::string&>());
    if (!page) {
        return bridge_failure_answer(refusal_text(command));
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
        return bridge_failure_answer(route.error().description);
    }
    if (std::holds_alternative<ChannelFetchRoute>(*route)) {
        // No command of this program leaves data on a channel.
        return bridge_failure_answer("channel data not found");
    }
    if (const auto* plugin = std::get_if<PluginRoute>(&*route)) {
        return bridge_failure_answer("plugin " + plugin->plugin + " has no command " +
                                     plugin->command);
    }
    const auto arguments = parse_arguments(message);
    if (!arguments) {
        return bridge_failure_answer(bridge_request_too_deep_text());
    }
    auto value = endpoint.command_handler(command, *arguments);
    if (!value) {
        return bridge_failure_answer(value.error().description);
    }
    return serialise(nlohmann::json{{"ok", true}, {"value", std::move(*value)}});
}

}  // namespace veltrane::platform
