#include "platform/gtk/web_context.hpp"

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/profile_folder.hpp"
#include "platform/gtk/profile_write_report.hpp"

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

}  // namespace veltrane::platform::gtk
