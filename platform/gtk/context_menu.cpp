#include "platform/gtk/context_menu.hpp"

#include <string_view>

#include <gtk/gtk.h>

#include "platform/gtk/top_frame_loads.hpp"

namespace veltrane::platform::gtk {

namespace {

struct MenuNavigation {
    WebKitContextMenuAction stock;
    const char* name;
};

constexpr MenuNavigation menu_navigations[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "veltrane-back"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "veltrane-forward"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "veltrane-reload"},
};

const MenuNavigation* navigation_named(std::string_view name) {
    for (const auto& navigation : menu_navigations) {
        if (name == navigation.name)
            return &navigation;
    }
    return nullptr;
}

const MenuNavigation* navigation_for(WebKitContextMenuAction stock) {
    for (const auto& navigation : menu_navigations) {
        if (stock == navigation.stock)
            return &navigation;
    }
    return nullptr;
}

// Where the top frame goes for the item.
const char* destination(WebKitWebView* view, WebKitContextMenuAction stock) {
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
    WebKitBackForwardListItem* item = nullptr;
    if (stock == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK)
        item = webkit_back_forward_list_get_back_item(history);
    else if (stock == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD)
        item = webkit_back_forward_list_get_forward_item(history);
    else
        return webkit_web_view_get_uri(view);
    return item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
}

void go(GSimpleAction* action, GVariant*, gpointer view_data) {
    auto* view = WEBKIT_WEB_VIEW(view_data);
    const MenuNavigation* navigation = navigation_named(g_action_get_name(G_ACTION(action)));
    if (!navigation)
        return;
    if (const char* address = destination(view, navigation->stock))
        announce_window_load(view, address);
    switch (navigation->stock) {
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
            webkit_web_view_go_back(view);
            break;
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
            webkit_web_view_go_forward(view);
            break;
        default:
            webkit_web_view_reload(view);
    }
}

// The engine's item's own label, which only its deprecated action gives.
const char* label_of(WebKitContextMenuItem* item) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* action = webkit_context_menu_item_get_action(item);
    return action ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean replace_navigation_items(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) {
    for (guint position = 0; position < webkit_context_menu_get_n_items(menu); ++position) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
        const MenuNavigation* navigation =
            navigation_for(webkit_context_menu_item_get_stock_action(item));
        if (!navigation)
            continue;
        GSimpleAction* action = g_simple_action_new(navigation->name, nullptr);
        g_simple_action_set_enabled(
            action, g_action_get_enabled(webkit_context_menu_item_get_gaction(item)));
        g_signal_connect_object(action, "activate", G_CALLBACK(go), view, GConnectFlags(0));
        WebKitContextMenuItem* replacement =
            webkit_context_menu_item_new_from_gaction(G_ACTION(action), label_of(item), nullptr);
        g_object_unref(action);
        webkit_context_menu_remove(menu, item);
        webkit_context_menu_insert(menu, replacement, static_cast<gint>(position));
    }
    return FALSE;
}

}  // namespace

void run_menu_navigations_as_window_loads(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(replace_navigation_items), nullptr);
}

}  // namespace veltrane::platform::gtk
