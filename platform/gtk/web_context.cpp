#include "platform/gtk/web_context.hpp"

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/profile_folder.hpp"
#include "platform/gtk/profile_write_report.hpp"
#include "platform/gtk/program_folder.hpp"

namespace veltrane::platform::gtk {

std::expected<WebKitWebContext*, Error> make_web_context(const AppContext& context) {
    auto profile = prepare_profile_folder(context.configuration.app_identifier);
    if (!profile)
        return std::unexpected(profile.error());

    const std::string data = profile->string();
    const std::string cache = (*profile / "cache").string();
    WebKitWebsiteDataManager* store = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(store);
    g_object_unref(store);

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

constexpr const char* guarded_host_key = "veltrane-guarded-host";

// The engine asks before each web process it starts, so a process that replaces a dead one
// gets the host as well.
void hand_over_host(WebKitWebContext* web_context, gpointer) {
    const auto* host =
        static_cast<const std::string*>(g_object_get_data(G_OBJECT(web_context), guarded_host_key));
    webkit_web_context_set_web_extensions_initialization_user_data(
        web_context, g_variant_new_string(host ? host->c_str() : ""));
}

}  // namespace

void guard_top_requests(WebKitWebContext* web_context, std::string app_host) {
    const bool first = g_object_get_data(G_OBJECT(web_context), guarded_host_key) == nullptr;
    g_object_set_data_full(G_OBJECT(web_context), guarded_host_key,
                           new std::string(std::move(app_host)),
                           [](gpointer host) { delete static_cast<std::string*>(host); });
    if (!first)
        return;
    // The engine loads every shared object in that folder: it holds the program's module alone.
    const auto folder =
        beside_program(program_folder().value_or(std::filesystem::path()), "web-extensions");
    webkit_web_context_set_web_extensions_directory(web_context, folder.c_str());
    g_signal_connect(web_context, "initialize-web-extensions", G_CALLBACK(hand_over_host), nullptr);
}

}  // namespace veltrane::platform::gtk
