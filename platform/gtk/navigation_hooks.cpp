// How a navigation is attributed to its frame: it is the top frame's only on the engine's word
// (the top frame's own navigate event, seen by our watcher in a script world the page cannot
// reach; a redirect hop to which the engine has moved the web view's address; a load this
// backend started; or, for an address the engine cannot fetch, a navigation the engine marks
// as user-initiated right after the user's last activation, which was in the top frame's
// document); every other navigation is a frame's, which may load a web or local document in
// its own place but is never put to the hook, and should it be the top frame's after all, the
// web process stops its request before it is sent unless the policy keeps it.
#include "platform/gtk/navigation_hooks.hpp"

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/frame_reports.hpp"
#include "platform/gtk/web_extension/top_request_gate.hpp"
#include "platform/gtk/window.hpp"

namespace veltrane::platform::gtk {

namespace {

// The engine's navigation-action decision does not say which frame navigates. A watcher of our
// own, in a script world that the page's scripts cannot reach, runs in every frame: the top
// frame's announces each navigation that its document starts (link, form, script, meta
// refresh) just before the engine asks for the decision, and every frame's reports the user's
// activations in its document. The engine gives no navigate event for addresses it cannot
// fetch (mailto:, tel:, ...), nor for a navigation that a cross-origin document starts.
constexpr const char* watcher_world = "veltrane-navigation";
constexpr const char* watcher_channel = "veltraneNavigation";
constexpr const char* watcher_source = R"js((() => {
    const channel = window.webkit && window.webkit.messageHandlers.veltraneNavigation;
    if (!channel)
        return;
    const top = window === window.top;
    if (top && window.navigation) {
        window.navigation.addEventListener("navigate", (event) => {
            channel.postMessage("navigate " + event.destination.url);
        });
    }
    for (const type of ["mousedown", "keydown"]) {
        window.addEventListener(type, (event) => {
            if (event.isTrusted)
                channel.postMessage(top ? "activation top" : "activation frame");
        }, true);
    }
})();)js";

// What the hooks of one web view need between the engine's signals.
struct NavigationFeed {
    GtkWebviewWindow& window;
    WebKitUserContentManager* content;
    gulong report_handler = 0;
    FrameReports reports;
    // The last top-frame address the navigation hook allowed, so that its response is not
    // put to the hook a second time.
    std::string allowed_top_address;

    ~NavigationFeed() {
        g_signal_handler_disconnect(content, report_handler);
        webkit_user_content_manager_unregister_script_message_handler_in_world(
            content, watcher_channel, watcher_world);
        g_object_unref(content);
    }
};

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

bool has_scheme(const char* uri, std::initializer_list<const char*> schemes) {
    if (!uri)
        return false;
    for (const char* scheme : schemes) {
        const std::size_t length = std::strlen(scheme);
        if (g_ascii_strncasecmp(uri, scheme, length) == 0 && uri[length] == ':')
            return true;
    }
    return false;
}

// A click on a link meant for a new tab (target "_blank", or Ctrl or Shift held) with the
// primary button and without Meta or Alt, to a web, mail or telephone address, does nothing.
// The opener's page script cancels such a click in the page; this is the same rule on the
// engine's own account of the click, which holds where a page has kept the script from seeing
// it.
bool does_nothing_by_click_rule(WebKitNavigationAction* action, bool for_new_window) {
    if (webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        webkit_navigation_action_get_mouse_button(action) != GDK_BUTTON_PRIMARY)
        return false;
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    if ((modifiers & (GDK_META_MASK | GDK_MOD1_MASK)) != 0)
        return false;
    if (!for_new_window && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) == 0)
        return false;
    return has_scheme(request_uri(action), {"http", "https", "mailto", "tel"});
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

// Addresses whose navigations the engine announces to the document's navigate event.
bool has_fetch_scheme(const char* uri) {
    return has_scheme(uri, {"http", "https", "about", "blob", "data", "file"});
}

// What a frame may load in its own place without the hook: web pages and local documents.
// Anything else would need a hand-off, which a frame never gets.
bool frame_may_load(const char* uri) {
    return has_scheme(uri, {"http", "https", "about", "blob", "data"});
}

// Whether a navigation belongs to the top frame, on the engine's word alone (see the top of
// this file); a navigation that none of these signs marks is a frame's.
bool belongs_to_top_frame(WebKitWebView* view, WebKitNavigationAction* action,
                          NavigationFeed& feed) {
    const char* uri = request_uri(action);
    const char* top_address = webkit_web_view_get_uri(view);
    const bool at_top_address = top_address && std::strcmp(top_address, uri) == 0;
    // The engine moves the web view's address to a redirect's target only for the top
    // frame's hops.
    if (webkit_navigation_action_is_redirect(action))
        return at_top_address;
    if (has_fetch_scheme(uri))
        return feed.reports.take_top_navigation(uri) || at_top_address;
    return webkit_navigation_action_is_user_gesture(action) &&
           feed.reports.last_activation_in_top();
}

void decide_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, NavigationFeed& feed) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = request_uri(action);
    if (!uri)
        return webkit_policy_decision_use(decision);
    if (does_nothing_by_click_rule(action, false)) {
        webkit_policy_decision_ignore(decision);
    } else if (meant_for_new_window(action)) {
        request_new_window(feed.window, uri);
        webkit_policy_decision_ignore(decision);
    } else if (!belongs_to_top_frame(view, action, feed)) {
        frame_may_load(uri) ? webkit_policy_decision_use(decision)
                            : webkit_policy_decision_ignore(decision);
    } else if (navigation_allowed(feed.window, uri)) {
        feed.allowed_top_address = uri;
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
}

void decide_new_window(WebKitPolicyDecision* decision, NavigationFeed& feed) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!does_nothing_by_click_rule(action, true))
        request_new_window(feed.window, request_uri(action));
    webkit_policy_decision_ignore(decision);
}

// The last resort for a top-frame navigation that no earlier sign showed and whose request the
// web process did not stop (its module missing, or a response that needed no request): its
// page is not shown unless the hook allows it. Returns whether it decided.
bool decide_response(WebKitPolicyDecision* decision, NavigationFeed& feed) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
        return false;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri && feed.allowed_top_address == uri)
        return false;
    if (navigation_allowed(feed.window, uri)) {
        feed.allowed_top_address = uri ? uri : "";
        return false;  // shown or downloaded, as the engine chooses
    }
    webkit_policy_decision_ignore(decision);
    return true;
}

gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer data) {
    auto& feed = *static_cast<NavigationFeed*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            decide_navigation(view, decision, feed);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            decide_new_window(decision, feed);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return decide_response(decision, feed);
    }
    return FALSE;
}

// window.open and the like: answered with no web view.
GtkWidget* create_window(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    request_new_window(static_cast<NavigationFeed*>(data)->window, request_uri(action));
    return nullptr;
}

void receive_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    char* message = jsc_value_to_string(value);
    static_cast<NavigationFeed*>(data)->reports.record(message);
    g_free(message);
}

// The web process sends a request it stopped to an address nobody serves: its load fails, and
// the engine's error page for it would take the top frame's place.
gboolean keep_page_of_stopped_request(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*,
                                      gpointer) {
    return failing_uri && web_extension::stopped_request_address == failing_uri;
}

// The engine's Navigation API gives the watcher its navigate event; it is off by default.
void enable_navigation_api(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::strcmp(webkit_feature_get_identifier(feature), "NavigationAPI") == 0)
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

void install_watcher(WebKitWebView* view, NavigationFeed& feed) {
    enable_navigation_api(webkit_web_view_get_settings(view));
    WebKitUserScript* script = webkit_user_script_new_for_world(
        watcher_source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, watcher_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(feed.content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(
        feed.content, watcher_channel, watcher_world);
    feed.report_handler =
        g_signal_connect(feed.content, "script-message-received::veltraneNavigation",
                         G_CALLBACK(receive_report), &feed);
}

}  // namespace

void connect_navigation_hooks(WebKitWebView* view, GtkWebviewWindow& window) {
    auto* content =
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)));
    auto* feed = new NavigationFeed{.window = window, .content = content};
    // The feed lives as long as the web view.
    g_object_set_data_full(G_OBJECT(view), "veltrane-navigation-feed", feed,
                           [](gpointer data) { delete static_cast<NavigationFeed*>(data); });
    install_watcher(view, *feed);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), feed);
    g_signal_connect(view, "create", G_CALLBACK(create_window), feed);
    g_signal_connect(view, "load-failed", G_CALLBACK(keep_page_of_stopped_request), nullptr);
}

}  // namespace veltrane::platform::gtk
