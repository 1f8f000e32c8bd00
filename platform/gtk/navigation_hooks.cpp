// How a navigation is attributed to its frame: it is the top frame's only on the engine's word
// (the top frame's own navigate event, seen by our watcher in a script world the page cannot
// reach; a redirect hop to which the engine has moved the web view's address; a load this
// backend started, or any navigation of a page of the window's own; or, for an address the
// engine cannot fetch, the user's own click on a link to that very address, or submission of a
// form to it, in the top frame's document); every other navigation is a frame's, which may load
// a web or local document in its own place but is never put to the hook, and should it be the
// top frame's after all, the web process keeps the top frame's document (web_extension/).
#include "platform/gtk/navigation_hooks.hpp"

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/frame_reports.hpp"
#include "platform/gtk/top_frame_loads.hpp"
#include "platform/gtk/unasked_documents.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window.hpp"

namespace veltrane::platform::gtk {

namespace {

// The engine's navigation-action decision does not say which frame navigates. A watcher of our
// own, in a script world that the page's scripts cannot reach, runs in every frame: the top
// frame's announces each navigation that its document starts (link, form, script, meta
// refresh) just before the engine asks for the decision, and every frame's reports the user's
// own activations in its document: a real click on a link (any button) with the link's
// address, a real submission of a form with its action. The engine gives no navigate event for
// addresses it cannot fetch (mailto:, tel:, ...), nor for a navigation that a cross-origin
// document starts; and a script that runs inside the user's click (a frame's blur or unload
// handler) is no activation. Each frame's watcher also says when the user presses a key or a
// button in its document, and a frame's when its document goes (removed, or navigating): its
// pagehide and unload handlers run inside whatever click removed it. The world's own
// prototypes are read, which the page cannot change and a form's named fields cannot hide.
constexpr const char* watcher_world = "veltrane-navigation";
constexpr const char* watcher_channel = "veltraneNavigation";
constexpr const char* watcher_source = R"js((() => {
    const channel = window.webkit && window.webkit.messageHandlers.veltraneNavigation;
    if (!channel)
        return;
    const place = window === window.top ? "top" : "frame";
    if (place === "top" && window.navigation) {
        window.navigation.addEventListener("navigate", (event) => {
            channel.postMessage("navigate " + event.destination.url);
        });
    }
    const linkOf = (event) => {
        for (const node of event.composedPath()) {
            if ((node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) &&
                node.hasAttribute("href"))
                return node.href;
        }
        return "";
    };
    for (const type of ["click", "auxclick"]) {
        window.addEventListener(type, (event) => {
            const address = event.isTrusted ? linkOf(event) : "";
            if (address)
                channel.postMessage(`activation ${place} link ${address}`);
        }, true);
    }
    const formAction = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, "action").get;
    window.addEventListener("submit", (event) => {
        if (!event.isTrusted || !(event.target instanceof HTMLFormElement))
            return;
        const submitter = event.submitter;
        const address = submitter && submitter.hasAttribute("formaction")
            ? submitter.formAction : formAction.call(event.target);
        channel.postMessage(`activation ${place} form ${address}`);
    }, true);
    for (const type of ["mousedown", "keydown"]) {
        window.addEventListener(type, (event) => {
            if (event.isTrusted)
                channel.postMessage("activation " + place);
        }, true);
    }
    if (place === "frame")
        window.addEventListener("pagehide", () => channel.postMessage("leaving frame"), true);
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
// it. A link aimed at a window of another name is not meant for a new tab.
bool does_nothing_by_click_rule(WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        webkit_navigation_action_get_mouse_button(action) != GDK_BUTTON_PRIMARY)
        return false;
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    if ((modifiers & (GDK_META_MASK | GDK_MOD1_MASK)) != 0)
        return false;
    const char* target = webkit_navigation_action_get_frame_name(action);
    const bool blank_target = target && std::strcmp(target, "_blank") == 0;
    if (!blank_target && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) == 0)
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
// The web view's address is already the request's: a load the backend started, or a redirect
// hop of the top frame's.
bool at_top_address(WebKitWebView* view, const char* uri) {
    const char* top_address = webkit_web_view_get_uri(view);
    return top_address && std::strcmp(top_address, uri) == 0;
}

bool belongs_to_top_frame(WebKitWebView* view, WebKitNavigationAction* action,
                          NavigationFeed& feed) {
    // A page of the window's own has no frames.
    if (shows_windows_own_page(view))
        return true;
    const char* uri = request_uri(action);
    // The engine moves the web view's address to a redirect's target only for the top
    // frame's hops.
    if (webkit_navigation_action_is_redirect(action))
        return at_top_address(view, uri);
    if (has_fetch_scheme(uri))
        return feed.reports.take_top_navigation(uri) || at_top_address(view, uri);
    return webkit_navigation_action_is_user_gesture(action) &&
           feed.reports.take_top_activation(uri);
}

// A request for a new window goes to the hook only when the user asked for it in the document
// that asks: a real click on that link or submission of that form, in the top frame or in a
// frame. A script's window.open reaches the create signal, and only from the top frame (the
// engine refuses frames' windows).
void request_new_window_if_activated(NavigationFeed& feed, const char* uri) {
    if (uri && feed.reports.take_activation(uri))
        request_new_window(feed.window, uri);
}

void decide_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, NavigationFeed& feed) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = request_uri(action);
    if (!uri)
        return webkit_policy_decision_use(decision);
    // Only the window's own load is decided while it puts the app back.
    if (putting_back_the_app(view) && !at_top_address(view, uri)) {
        webkit_policy_decision_ignore(decision);
    } else if (does_nothing_by_click_rule(action)) {
        webkit_policy_decision_ignore(decision);
    } else if (meant_for_new_window(action)) {
        request_new_window_if_activated(feed, uri);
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
    if (!does_nothing_by_click_rule(action))
        request_new_window_if_activated(feed, request_uri(action));
    webkit_policy_decision_ignore(decision);
}

// The last resort for a top-frame document whose navigation no sign showed to be the top
// page's and that the web process did not stop (a response that needed no request): it is
// not shown, and nothing is handed off for it. Returns whether it decided.
bool decide_response(WebKitPolicyDecision* decision, NavigationFeed& feed) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
        return false;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri && feed.allowed_top_address == uri)
        return false;  // shown or downloaded, as the engine chooses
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

// window.open and the like: answered with no web view. The engine refuses a window to a live
// frame's script, but not to one whose frame is going: a window asked for while the user's
// press saw a frame go may be that frame's, and is refused.
GtkWidget* create_window(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    auto& feed = *static_cast<NavigationFeed*>(data);
    if (!putting_back_the_app(view) && !feed.reports.frame_left_since_activation())
        request_new_window(feed.window, request_uri(action));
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

// The web process refuses the top frame's departures that are not the top page's own; the
// engine then asks whether to leave the page anyway, with the gate's text, and the answer is
// no, without a dialog. The page's own questions are shown as the engine shows them.
gboolean answer_departure_question(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        return FALSE;
    const std::string refusal = departure_refusal(webkit_web_view_get_context(view));
    if (refusal.empty() || refusal != webkit_script_dialog_get_message(dialog))
        return FALSE;
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return TRUE;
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
    g_signal_connect(view, "script-dialog", G_CALLBACK(answer_departure_question), nullptr);
}

}  // namespace veltrane::platform::gtk
