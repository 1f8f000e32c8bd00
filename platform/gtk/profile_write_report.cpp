#include "platform/gtk/profile_write_report.hpp"

#include <cstdio>
#include <string>

#include "platform/gtk/profile_folder.hpp"

namespace veltrane::platform::gtk {

namespace {

constexpr const char* report_key = "veltrane-profile-write-report";
// Enough to need a fresh block of the disk, as the engine's own writes do.
constexpr std::size_t probe_bytes = 4096;
constexpr guint check_interval_seconds = 30;

struct WriteReport {
    std::filesystem::path folder;
    bool told = false;
    guint timer = 0;

    ~WriteReport() {
        if (timer)
            g_source_remove(timer);
    }

    void check() {
        if (told)
            return;
        auto written = try_writing_in(folder, probe_bytes);
        if (written)
            return;
        told = true;
        std::fprintf(stderr,
                     "Veltrane cannot save the app's data (sign-ins, settings) in \"%s\": %s. "
                     "What the app keeps from now on may be lost.\n",
                     folder.c_str(), written.error().c_str());
        std::fflush(stderr);
    }
};

gboolean check_now(gpointer data) {
    auto& report = *static_cast<WriteReport*>(data);
    report.check();
    if (!report.told)
        return G_SOURCE_CONTINUE;
    report.timer = 0;
    return G_SOURCE_REMOVE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    auto* report = static_cast<WriteReport*>(
        g_object_get_data(G_OBJECT(webkit_web_view_get_context(view)), report_key));
    if (report)
        report->check();
}

}  // namespace

void report_profile_write_failures(WebKitWebContext* context, std::filesystem::path folder) {
    auto* report = new WriteReport{.folder = std::move(folder)};
    report->timer = g_timeout_add_seconds(check_interval_seconds, check_now, report);
    // The report lives as long as the context.
    g_object_set_data_full(G_OBJECT(context), report_key, report,
                           [](gpointer data) { delete static_cast<WriteReport*>(data); });
}

void check_profile_writes_on_load(WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
}

}  // namespace veltrane::platform::gtk
