#include "platform/gtk/frame_popups.hpp"

#include <string_view>

namespace veltrane::platform::gtk {

namespace {

constexpr std::string_view rule = R"json([{
    "trigger": {"url-filter": ".*", "resource-type": ["popup"], "load-context": ["child-frame"]},
    "action": {"type": "block"}
}])json";

struct Compilation {
    GMainLoop* loop;
    WebKitUserContentFilter* filter = nullptr;
    GError* error = nullptr;
};

void compiled(GObject* store, GAsyncResult* result, gpointer data) {
    auto& compilation = *static_cast<Compilation*>(data);
    compilation.filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &compilation.error);
    g_main_loop_quit(compilation.loop);
}

}  // namespace

std::expected<WebKitUserContentFilter*, Error> compile_frame_popup_rule(
    const std::filesystem::path& store_folder) {
    WebKitUserContentFilterStore* store =
        webkit_user_content_filter_store_new(store_folder.c_str());
    GBytes* source = g_bytes_new_static(rule.data(), rule.size());
    // The window waits for it: without the rule no page may be shown.
    Compilation compilation{.loop = g_main_loop_new(nullptr, FALSE)};
    webkit_user_content_filter_store_save(store, "frame-popups", source, nullptr, compiled,
                                          &compilation);
    g_main_loop_run(compilation.loop);
    g_main_loop_unref(compilation.loop);
    g_bytes_unref(source);
    g_object_unref(store);
    if (!compilation.filter) {
        Error error{std::string("cannot compile the engine's rule for frames' windows: ") +
                    (compilation.error ? compilation.error->message : "no reason given")};
        g_clear_error(&compilation.error);
        return std::unexpected(std::move(error));
    }
    return compilation.filter;
}

}  // namespace veltrane::platform::gtk
