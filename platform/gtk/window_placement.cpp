#include "platform/gtk/window_placement.hpp"

#include <cmath>

namespace veltrane::platform::gtk {

namespace {

constexpr LogicalSize default_inner_size{800, 600};

int pixels(double logical) {
    return static_cast<int>(std::lround(logical));
}

GdkMonitor* primary_monitor(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

// Moves the window so that a frame of this size sits in the middle of the work area.
void move_to_center(GtkWindow* window, int frame_width, int frame_height) {
    GdkMonitor* monitor = primary_monitor(window);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // GTK places the frame's top-left corner at the position given (north-west gravity).
    gtk_window_move(window, area.x + (area.width - frame_width) / 2,
                    area.y + (area.height - frame_height) / 2);
}

gboolean recenter_with_frame(GtkWidget* widget, GdkEvent*, gpointer) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
    move_to_center(GTK_WINDOW(widget), frame.width, frame.height);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(recenter_with_frame),
                                         nullptr);
    return FALSE;
}

}  // namespace

void apply_window_size(GtkWindow* window, const WebviewWindowAttributes& attributes) {
    const LogicalSize inner = attributes.inner_size.value_or(default_inner_size);
    // GTK measures in logical pixels and scales by the monitor's factor itself.
    gtk_window_set_default_size(window, pixels(inner.width), pixels(inner.height));
    if (attributes.min_inner_size) {
        GdkGeometry hints{};
        hints.min_width = pixels(attributes.min_inner_size->width);
        hints.min_height = pixels(attributes.min_inner_size->height);
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
}

void center_on_primary_work_area(GtkWindow* window) {
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window, &width, &height);
    move_to_center(window, width, height);
    g_signal_connect(window, "map-event", G_CALLBACK(recenter_with_frame), nullptr);
}

}  // namespace veltrane::platform::gtk
