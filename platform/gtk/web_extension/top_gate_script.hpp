#pragma once

namespace veltrane::platform::gtk::web_extension {

// Runs in the top frame's document, in a script world of the gate's own that the page cannot
// reach, before any script of the page. It is handed two of the gate's functions and the text
// of a refusal: the document's navigate events say where the top page itself is going (the
// engine fires them only for the document and documents of its own origin), and its
// beforeunload, which the engine fires before the top frame leaves its document whoever asked,
// asks the gate whether to go. Refused, the page's own handlers never see the event, and the
// engine asks the window whether to leave, which says no.
inline constexpr const char* top_gate_script = R"js((announce, mayLeave, refusal) => {
    if (window.navigation)
        window.navigation.addEventListener("navigate", (event) => announce(event.destination.url));
    window.addEventListener("beforeunload", (event) => {
        if (mayLeave())
            return;
        event.stopImmediatePropagation();
        event.preventDefault();
        event.returnValue = refusal;
    }, true);
})js";

}  // namespace veltrane::platform::gtk::web_extension
