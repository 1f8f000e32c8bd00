#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/app.hpp"
#include "platform/bridge_budget.hpp"
#include "platform/command_check.hpp"

namespace veltrane::platform {

// The DOM events on which a page's requests and their answers travel between the page's own
// script world and the backend's relay, which reads the page's address itself. The engine may
// start the relay after the page's first scripts, so the two greet each other: the page asks
// with a probe, the relay says it is ready, and requests made before that wait for it.
inline constexpr std::string_view bridge_request_event = "veltrane-bridge:request";
inline constexpr std::string_view bridge_answer_event = "veltrane-bridge:answer";
inline constexpr std::string_view bridge_probe_event = "veltrane-bridge:probe";
inline constexpr std::string_view bridge_ready_event = "veltrane-bridge:ready";

// The largest request, in bytes of its JSON text, that the bridge takes from a page. The relay
// refuses a larger one before it posts it, and the native side before it parses anything, so
// a page cannot make the program hold more than a few times this much for one request.
inline constexpr std::size_t bridge_request_limit = std::size_t{1} << 20;
// The deepest nesting of arrays and objects that a command's arguments may have; deeper
// arguments are refused before they are built.
inline constexpr int bridge_nesting_limit = 128;

// The error texts of a request over either bound, and of one that finds no room in the budget
// of requests in flight.
std::string bridge_request_too_large_text();
std::string bridge_request_too_deep_text();
std::string bridge_in_flight_budget_text();

// The page bridge script, for every frame of every page: window.__VELTRANE__.invoke(command,
// args) sends a request event and returns a promise that the answer event settles, resolved
// with the command's value or rejected with the error text. `pattern_name` is the form in
// which pages talk to the native side, written into the script ("brownfield").
std::string page_bridge_script(std::string_view pattern_name);

// The script text with each "@NAME@" placeholder replaced by its value.
std::string fill_script(
    std::string_view script,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The window plugin's drag-region script: a primary-button press on an element carrying
// data-veltrane-drag-region asks to start dragging the window, a double press to toggle its
// maximised state.
extern const std::string_view drag_region_script;

// What one web view's bridge answers with: the framework's hold on the authority, the
// application's command handler, the per-launch key that the relay carries and the labels of
// the web view and its window.
struct BridgeEndpoint {
    const CommandGate* gate = nullptr;
    CommandHandler command_handler;
    std::string invoke_key;
    std::string window_label;
    std::string webview_label;
};

// Answers one message of the relay, as JSON text. A request for room, {"key", "reserve": bytes},
// is answered with {"ok": true, "ticket": ...}, or refused when the bytes do not fit in `budget`.
// A request, {"ticket", "key", "url", "command", "args"}, gives its ticket's room back, if it
// still holds any, and is answered with {"ok": true, "value": ...} or {"ok": false, "error":
// "..."}. A page on the framework's local origin is Local, every other page Remote. A message
// over `bridge_request_limit` is refused unread; the arguments are read only for a command that
// passes the check, and only up to `bridge_nesting_limit` levels.
std::string answer_bridge_message(const BridgeEndpoint& endpoint, BridgeBudget& budget,
                                  std::string_view message);

// The answer {"ok": false, "error": ...} as JSON text.
std::string bridge_failure_answer(std::string error);

}  // namespace veltrane::platform
