#include "platform/gtk/window.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/bridge.hpp"
#include "platform/gtk/context_menu.hpp"
#include "platform/gtk/load_failures.hpp"
#include "platform/gtk/navigation_hooks.hpp"
#include "platform/gtk/profile_write_report.hpp"
#include "platform/gtk/renderer_recovery.hpp"
#include "platform/gtk/runtime.hpp"
#include "platform/gtk/top_frame_loads.hpp"
#include "platform/gtk/unasked_documents.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/webview.hpp"
#include "platform/gtk/window_icon.hpp"
#include "platform/gtk/window_placement.hpp"

namespace veltrane::platform::gtk {

namespace {

// A time stamp for the activation request: without one of the user's events in hand, the
// window manager takes the X server's current time as a request made now.
guint32 activation_time(GdkWindow* window) {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(window))
        return gdk_x11_get_server_time(window);
#endif
    (void)window;
    return GDK_CURRENT_TIME;
}

}  // namespace

std::expected<GdkWindow*, Error> GtkWebviewWindow::shown_window() const {
    if (!window_)
        return std::unexpected(Error{"the window \"" + attributes_.label + "\" is closed"});
    return gtk_widget_get_window(GTK_WIDGET(window_));
}

std::expected<void, Error> GtkWebviewWindow::unminimize() {
    auto shown = shown_window();
    if (!shown)
        return std::unexpected(shown.error());
    if (*shown && (gdk_window_get_state(*shown) & GDK_WINDOW_STATE_ICONIFIED))
        gtk_window_deiconify(window_);
    return {};
}

std::expected<void, Error> GtkWebviewWindow::set_focus() {
    auto shown = shown_window();
    if (!shown)
        return std::unexpected(shown.error());
    const bool visible = *shown && gtk_widget_get_visible(GTK_WIDGET(window_));
    if (!visible || (gdk_window_get_state(*shown) & GDK_WINDOW_STATE_ICONIFIED) ||
        gtk_window_is_active(window_)) {
        return {};
    }
    gtk_window_present_with_time(window_, activation_time(*shown));
    return {};
}

std::expected<void, Error> GtkWebviewWindow::navigate(const url::Url& address) {
    if (!web_view_)
        return std::unexpected(Error{"the window \"" + attributes_.label + "\" is closed"});
    load_in_top_frame(web_view_, std::string(address.href()));
    return {};
}

void GtkWebviewWindow::on_destroy(GtkWidget*, gpointer self) {
    auto& window = *static_cast<GtkWebviewWindow*>(self);
    window.window_ = nullptr;
    window.web_view_ = nullptr;
    const std::string label = window.attributes_.label;
    window.runtime_.forget_window(label);  // may delete `window`
}

std::expected<std::shared_ptr<GtkWebviewWindow>, Error> build_webview_window(
    GtkRuntime& runtime, WebviewWindowAttributes attributes) {
    auto context = runtime.web_context();
    if (!context)
        return std::unexpected(context.error());

    auto window = std::make_shared<GtkWebviewWindow>(runtime, std::move(attributes));
    const WebviewWindowAttributes& wanted = window->attributes();

    // The window's own address is on the app's host; the web process keeps the top frame to
    // what the policy keeps for it.
    auto guarded =
        guard_top_requests(*context, std::string(wanted.external_url.host_str().value_or("")));
    if (!guarded)
        return std::unexpected(guarded.error());

    GtkWindow* toplevel = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (wanted.title)
        gtk_window_set_title(toplevel, wanted.title->c_str());
    apply_window_size(toplevel, wanted);
    if (wanted.center)
        center_on_primary_work_area(toplevel);
    set_default_window_icon(toplevel, runtime.context().window_icon);

    WebKitWebView* view = create_web_view(*context, runtime.page_scripts());
    install_page_bridge(view, runtime, wanted.label);
    connect_navigation_hooks(view, *window);
    keep_renderer_alive(view, std::string(wanted.external_url.href()));
    put_back_unasked_documents(view, std::string(wanted.external_url.href()));
    show_load_failures(view);
    run_menu_navigations_as_window_loads(view);
    check_profile_writes_on_load(view);
    gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));

    window->window_ = toplevel;
    window->web_view_ = view;
    // Closing destroys the window and its web view at once: the page is not asked whether
    // it may be closed.
    g_signal_connect(toplevel, "destroy", G_CALLBACK(GtkWebviewWindow::on_destroy), window.get());

    // The load starts first: its request leaves while the window is being mapped and drawn.
    load_in_top_frame(view, std::string(wanted.external_url.href()));
    gtk_widget_show_all(GTK_WIDGET(toplevel));
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return window;
}

}  // namespace veltrane::platform::gtk
