#include "platform/gtk/navigation_hooks.hpp"

#include <cstring>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/frame_reports.hpp"
#include "platform/gtk/window.hpp"

namespace veltrane::platform::gtk {

namespace {

// The engine's navigation-action decision does not say which frame navigates. A watcher of our
// own, in a script world that the page's scripts cannot reach, runs in every frame and reports
// each navigation that the document starts (link, form, script, meta refresh), with whether it
// is the top frame's, just before the engine asks for the decision. The engine gives no
// navigate event for addresses it cannot fetch (mailto:, tel:, ftp:, ...), so a click on a
// link to one of them is reported as well.
constexpr const char* watcher_world = "veltrane-navigation";
constexpr const char* watcher_channel = "veltraneNavigation";
constexpr const char* watcher_source = R"js((() => {
    const channel = window.webkit && window.webkit.messageHandlers.veltraneNavigation;
    if (!channel)
        return;
    const place = window === window.top ? "top " : "frame ";
    if (window.navigation) {
        window.navigation.addEventListener("navigate", (event) => {
            channel.postMessage(place + event.destination.url);
        });
    }
    window.addEventListener("click", (event) => {
        const link = event.target instanceof Element && event.target.closest("a[href], area[href]");
        if (link && !/^https?:/i.test(link.href))
            channel.postMessage(place + link.href);
    }, true);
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

// The engine follows a link clicked with the middle button, or with Ctrl or Shift held, in
// place; a browser would open it in a new window or tab, so it goes to the new-window hook.
bool meant_for_new_window(WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        return false;
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    return webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE ||
           (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
}

bool fetched_over_http(const char* uri) {
    return g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:");
}

// Whether a navigation belongs to the top frame, known before its request is sent:
// - the watcher reported it: it says which frame;
// - a server redirect: the engine has already moved the web view's address to the redirect's
//   target when the hop is the top frame's, and leaves it alone for a frame's hop;
// - an address the engine cannot fetch, that no link click explains (a script setting
//   location to a mailto: address): the top frame's, as such scripts nearly always are;
// - otherwise the top frame's address equals the request only for loads the backend started
//   itself (the first load, Window::navigate). Everything else is a frame's load (an iframe's
//   first document) or a top navigation that the watcher cannot see (one set from inside a
//   cross-origin frame); the latter is caught when its response arrives.
bool belongs_to_top_frame(WebKitWebView* view, WebKitNavigationAction* action,
                          std::optional<FramePlace> reported) {
    const char* uri = request_uri(action);
    if (reported && !webkit_navigation_action_is_redirect(action))
        return *reported == FramePlace::Top;
    if (!fetched_over_http(uri))
        return true;
    const char* top_address = webkit_web_view_get_uri(view);
    return top_address && std::strcmp(top_address, uri) == 0;
}

void decide_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, NavigationFeed& feed) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = request_uri(action);
    if (!uri)
        return webkit_policy_decision_use(decision);
    const auto reported = feed.reports.take(uri);
    if (meant_for_new_window(action)) {
        request_new_window(feed.window, uri);
        webkit_policy_decision_ignore(decision);
    } else if (!belongs_to_top_frame(view, action, reported)) {
        webkit_policy_decision_use(decision);
    } else if (navigation_allowed(feed.window, uri)) {
        feed.allowed_top_address = uri;
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
}

// The last resort for a top-frame navigation that no earlier sign showed: its request has been
// sent, but its page is not shown unless the hook allows it. Returns whether it decided.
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
            request_new_window(feed.window,
                               request_uri(webkit_navigation_policy_decision_get_navigation_action(
                                   WEBKIT_NAVIGATION_POLICY_DECISION(decision))));
            webkit_policy_decision_ignore(decision);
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
}

}  // namespace veltrane::platform::gtk
