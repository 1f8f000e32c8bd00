#include "platform/gtk/window_icon.hpp"

namespace veltrane::platform::gtk {

void set_default_window_icon(GtkWindow* window, const std::optional<DefaultWindowIcon>& icon) {
    if (!icon || icon->width == 0 || icon->height == 0 ||
        icon->rgba.size() != std::size_t{icon->width} * icon->height * 4) {
        return;
    }
    // The pixbuf keeps its own copy, so the window's icon does not depend on the context.
    GBytes* pixels = g_bytes_new(icon->rgba.data(), icon->rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
        static_cast<int>(icon->height), static_cast<int>(icon->width * 4));
    g_bytes_unref(pixels);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
}

}  // namespace veltrane::platform::gtk
