#include "platform/gtk/web_context.hpp"

#include <gmodule.h>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/frame_popups.hpp"
#include "platform/gtk/profile_folder.hpp"
#include "platform/gtk/profile_write_report.hpp"
#include "platform/gtk/program_folder.hpp"
#include "platform/gtk/web_extension/window_messages.hpp"

namespace veltrane::platform::gtk {

namespace {

constexpr const char* popup_rule_key = "veltrane-frame-popup-rule";
constexpr const char* guard_key = "veltrane-top-frame-guard";
constexpr const char* module_name = "veltrane_web_extension.so";

// What each web process is handed at its start.
struct TopFrameGuard {
    std::string app_host;
    std::string refusal;
};

TopFrameGuard* guard_of(WebKitWebContext* web_context) {
    return static_cast<TopFrameGuard*>(g_object_get_data(G_OBJECT(web_context), guard_key));
}

}  // namespace

std::expected<WebKitWebContext*, Error> make_web_context(const AppContext& context) {
    auto profile = prepare_profile_folder(context.configuration.app_identifier);
    if (!profile)
        return std::unexpected(profile.error());

    const std::string data = profile->string();
    const std::string cache = (*profile / "cache").string();
    auto popup_rule = compile_frame_popup_rule(*profile / "cache" / "rules");
    if (!popup_rule)
        return std::unexpected(popup_rule.error());
    WebKitWebsiteDataManager* store = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(store);
    g_object_unref(store);
    g_object_set_data_full(G_OBJECT(web_context), popup_rule_key, *popup_rule, [](gpointer rule) {
        webkit_user_content_filter_unref(static_cast<WebKitUserContentFilter*>(rule));
    });

    // Without a store of their own the engine keeps cookies in memory only.
    const std::string cookies = (*profile / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(web_context),
                                                 cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    if (context.asset_provider)
        register_asset_scheme(web_context, *context.asset_provider);
    save_downloads_in_user_folder(web_context);
    report_profile_write_failures(web_context, *profile);
    return web_context;
}

namespace {

// The engine asks before each web process it starts, so a process that replaces a dead one
// gets the same as the first.
void hand_over_guard(WebKitWebContext* web_context, gpointer) {
    const TopFrameGuard* guard = guard_of(web_context);
    webkit_web_context_set_web_extensions_initialization_user_data(
        web_context,
        g_variant_new(web_extension::initialisation_format, guard ? guard->app_host.c_str() : "",
                      guard ? guard->refusal.c_str() : ""));
}

// The engine quietly starts a web process without a module it cannot load; so the window
// loads it first, and refuses to start without it.
std::expected<void, Error> check_module(const std::filesystem::path& folder) {
    const std::string path = (folder / module_name).string();
    GModule* module = g_module_open(
        path.c_str(), static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (!module)
        return std::unexpected(Error{
            std::string("unable to load the program's web-process module: ") + g_module_error()});
    gpointer entry = nullptr;
    const bool has_entry =
        g_module_symbol(module, "webkit_web_extension_initialize_with_user_data", &entry);
    g_module_close(module);
    if (!has_entry)
        return std::unexpected(Error{"unable to load the program's web-process module: " + path +
                                     " has no entry for the engine"});
    return {};
}

std::string random_text() {
    char* text = g_uuid_string_random();
    std::string result = text;
    g_free(text);
    return result;
}

}  // namespace

std::expected<void, Error> guard_top_requests(WebKitWebContext* web_context, std::string app_host) {
    if (TopFrameGuard* guard = guard_of(web_context)) {
        guard->app_host = std::move(app_host);
        return {};
    }
    // The engine loads every shared object in that folder: it holds the program's module alone.
    const auto folder =
        beside_program(program_folder().value_or(std::filesystem::path()), "web-extensions");
    auto checked = check_module(folder);
    if (!checked)
        return checked;
    g_object_set_data_full(G_OBJECT(web_context), guard_key,
                           new TopFrameGuard{std::move(app_host), random_text()},
                           [](gpointer guard) { delete static_cast<TopFrameGuard*>(guard); });
    webkit_web_context_set_web_extensions_directory(web_context, folder.c_str());
    g_signal_connect(web_context, "initialize-web-extensions", G_CALLBACK(hand_over_guard),
                     nullptr);
    return {};
}

std::string departure_refusal(WebKitWebContext* web_context) {
    const TopFrameGuard* guard = guard_of(web_context);
    return guard ? guard->refusal : std::string();
}

WebKitUserContentFilter* frame_popup_rule(WebKitWebContext* web_context) {
    return static_cast<WebKitUserContentFilter*>(
        g_object_get_data(G_OBJECT(web_context), popup_rule_key));
}

}  // namespace veltrane::platform::gtk
