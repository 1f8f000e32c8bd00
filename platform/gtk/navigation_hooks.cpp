#include "platform/gtk/navigation_hooks.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/window.hpp"

namespace veltrane::platform::gtk {

namespace {

// True when the navigation may go ahead. An address that the URL parser rejects is not put
// to the hook and goes ahead.
bool navigation_allowed(const GtkWebviewWindow& window, const char* uri) {
    const auto& hook = window.attributes().on_navigation;
    if (!hook)
        return true;
    auto address = url::Url::parse(uri ? uri : "");
    return !address || hook(*address);
}

// The hook learns of the request; whatever it answers, no web view is made for it. An
// address that the URL parser rejects is refused without asking.
void request_new_window(const GtkWebviewWindow& window, const char* uri) {
    const auto& hook = window.attributes().on_new_window;
    if (!hook)
        return;
    auto address = url::Url::parse(uri ? uri : "");
    if (!address)
        return;
    hook(std::move(*address),
         NewWindowFeatures{.opener_webview_label = std::string(window.label())});
}

const char* request_uri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// The engine follows a link clicked with the middle button, or with Ctrl or Shift held, in
// place; a browser would open it in a new window or tab, so it goes to the new-window hook.
bool meant_for_new_window(WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        return false;
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    return webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE ||
           (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer self) {
    auto& window = *static_cast<GtkWebviewWindow*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the engine's own choice (show, or download)
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || meant_for_new_window(action)) {
        request_new_window(window, request_uri(action));
        webkit_policy_decision_ignore(decision);
    } else if (navigation_allowed(window, request_uri(action))) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

// window.open and the like: answered with no web view.
GtkWidget* create_window(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    request_new_window(*static_cast<GtkWebviewWindow*>(self), request_uri(action));
    return nullptr;
}

}  // namespace

void connect_navigation_hooks(WebKitWebView* view, GtkWebviewWindow& window) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &window);
    g_signal_connect(view, "create", G_CALLBACK(create_window), &window);
}

}  // namespace veltrane::platform::gtk
