#include "platform/gtk/webview.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/web_context.hpp"

namespace veltrane::platform::gtk {

namespace {

WebKitSettings* framework_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    return settings;
}

// In every frame, since a frame's document takes the same clicks as the top frame's.
WebKitUserContentManager* content_with(const std::vector<std::string>& page_scripts) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const auto& source : page_scripts) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    return content;
}

// Notifications, location, camera and the rest: the page is told no.
gboolean deny_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

// A drag that started outside this program (files from a file manager, text from another
// application) is neither opened by the engine nor shown to the page; drags inside the page
// go on as the engine handles them.
bool from_outside(GdkDragContext* drag) {
    return gtk_drag_get_source_widget(drag) == nullptr;
}

gboolean refuse_outside_motion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
    if (!from_outside(drag))
        return FALSE;
    gdk_drag_status(drag, static_cast<GdkDragAction>(0), time);
    return TRUE;
}

gboolean refuse_outside_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
    if (!from_outside(drag))
        return FALSE;
    gtk_drag_finish(drag, FALSE, FALSE, time);
    return TRUE;
}

// Pinching on a touchpad would scale the page; the engine offers no setting to turn it off.
gboolean swallow_pinch(GtkWidget*, GdkEvent* event, gpointer) {
    return event->type == GDK_TOUCHPAD_PINCH;
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context,
                               const std::vector<std::string>& page_scripts) {
    WebKitSettings* settings = framework_settings();
    WebKitUserContentManager* content = content_with(page_scripts);
    if (WebKitUserContentFilter* rule = frame_popup_rule(context))
        webkit_user_content_manager_add_filter(content, rule);
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                     settings, "user-content-manager", content, nullptr));
    g_object_unref(settings);
    g_object_unref(content);

    g_signal_connect(view, "permission-request", G_CALLBACK(deny_permission), nullptr);
    g_signal_connect(view, "drag-motion", G_CALLBACK(refuse_outside_motion), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(refuse_outside_drop), nullptr);
    g_signal_connect(view, "event", G_CALLBACK(swallow_pinch), nullptr);
    return view;
}

}  // namespace veltrane::platform::gtk
