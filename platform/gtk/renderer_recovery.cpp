#include "platform/gtk/renderer_recovery.hpp"

#include <chrono>

#include "platform/gtk/renderer_backoff.hpp"
#include "platform/gtk/top_frame_loads.hpp"
#include "platform/page_bridge.hpp"

namespace veltrane::platform::gtk {

namespace {

// The reload link sits in the middle of the view, the explanation above it.
constexpr std::string_view notice_template = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Veltrane</title><style>
body { margin: 0; font: 16px system-ui, sans-serif; background: #f4f6f8; color: #1d2733; }
main { position: fixed; left: 0; right: 0; bottom: calc(50% + 40px); text-align: center; }
h1 { font-size: 22px; }
#reload { position: fixed; left: 50%; top: 50%; transform: translate(-50%, -50%);
          padding: 10px 28px; border-radius: 6px; background: #1d3557; color: white;
          text-decoration: none; }
</style></head><body>
<main><h1>The page stopped working</h1><p>@WHAT@ It was reloaded and stopped again.</p></main>
<a id="reload" href="@ADDRESS@">Reload</a>
</body></html>
)html";

const char* what_happened(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "The process showing it crashed.";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "It used more memory than it may.";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            break;
    }
    return "The web engine ended the process showing it.";
}

std::string escaped(const std::string& text) {
    char* markup = g_markup_escape_text(text.c_str(), -1);
    std::string result = markup;
    g_free(markup);
    return result;
}

struct Recovery {
    WebKitWebView* view;
    std::string start_address;
    // The last address fetched from the web that the view showed; other pages (about:,
    // data:, blob:) cannot be fetched again.
    std::string last_address;
    RendererBackoff backoff;
    std::string pending_address;
    guint pending_reload = 0;

    ~Recovery() {
        if (pending_reload)
            g_source_remove(pending_reload);
    }
};

gboolean reload(gpointer data) {
    auto& recovery = *static_cast<Recovery*>(data);
    recovery.pending_reload = 0;
    load_in_top_frame(recovery.view, recovery.pending_address);
    return G_SOURCE_REMOVE;
}

void remember_address(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:")))
        static_cast<Recovery*>(data)->last_address = uri;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& recovery = *static_cast<Recovery*>(data);
    if (recovery.pending_reload) {
        g_source_remove(recovery.pending_reload);
        recovery.pending_reload = 0;
    }
    const auto next = recovery.backoff.on_end(std::chrono::steady_clock::now());
    const bool from_start = !next || next->from_start_address || recovery.last_address.empty();
    recovery.pending_address = from_start ? recovery.start_address : recovery.last_address;
    if (!next) {
        const std::string notice = fill_script(
            notice_template,
            {{"@WHAT@", what_happened(reason)}, {"@ADDRESS@", escaped(recovery.pending_address)}});
        load_html_in_top_frame(view, notice);
        return;
    }
    recovery.pending_reload =
        g_timeout_add(static_cast<guint>(next->delay.count()), reload, &recovery);
}

}  // namespace

void keep_renderer_alive(WebKitWebView* view, std::string start_address) {
    auto* recovery = new Recovery{.view = view, .start_address = std::move(start_address)};
    // The recovery lives as long as the web view.
    g_object_set_data_full(G_OBJECT(view), "veltrane-renderer-recovery", recovery,
                           [](gpointer data) { delete static_cast<Recovery*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(remember_address), recovery);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), recovery);
}

}  // namespace veltrane::platform::gtk
