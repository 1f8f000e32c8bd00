// The asset scheme in a real web view: every address on the local origin is answered with the
// embedded loading page. Runs on a private X display (xvfb-run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/web_context.hpp"
#include "platform/gtk/webview.hpp"
#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"

namespace veltrane::platform::gtk {
namespace {

struct Loaded {
    bool finished = false;
    std::string failure;
};

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<Loaded*>(data)->finished = true;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    static_cast<Loaded*>(data)->failure = error->message;
    return FALSE;
}

void on_data(GObject* resource, GAsyncResult* result, gpointer data) {
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                        &length, nullptr);
    auto& body = *static_cast<std::optional<std::string>*>(data);
    body.emplace(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
}

void run_until(const bool& done) {
    while (!done)
        g_main_context_iteration(nullptr, TRUE);
}

class AssetSchemeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        profile_home_ = std::filesystem::temp_directory_path() / "veltrane-asset-scheme-test";
        std::filesystem::remove_all(profile_home_);
        setenv("XDG_DATA_HOME", profile_home_.c_str(), 1);
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        context_ = new AppContext(build_app_context(embedded_asset_table()));
        auto web_context = make_web_context(*context_);
        ASSERT_TRUE(web_context) << web_context.error().description;
        view_ = create_web_view(*web_context, {});
        g_object_ref_sink(view_);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(profile_home_); }

    // The main resource's bytes and its MIME type after loading the address.
    std::pair<std::string, std::string> load(const std::string& address) {
        Loaded loaded;
        const gulong changed =
            g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), &loaded);
        const gulong failed =
            g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), &loaded);
        webkit_web_view_load_uri(view_, address.c_str());
        run_until(loaded.finished);
        g_signal_handler_disconnect(view_, changed);
        g_signal_handler_disconnect(view_, failed);
        EXPECT_EQ(loaded.failure, "");

        WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
        std::optional<std::string> body;
        webkit_web_resource_get_data(resource, nullptr, on_data, &body);
        bool have = false;
        while (!have) {
            g_main_context_iteration(nullptr, TRUE);
            have = body.has_value();
        }
        WebKitURIResponse* response = webkit_web_resource_get_response(resource);
        return {*body, webkit_uri_response_get_mime_type(response)};
    }

    static inline std::filesystem::path profile_home_;
    static inline AppContext* context_ = nullptr;
    static inline WebKitWebView* view_ = nullptr;
};

TEST_F(AssetSchemeTest, AnswersEveryAddressOfTheLocalOriginWithTheLoadingPage) {
    const auto page = context_->asset_provider->get("/index.html");
    ASSERT_TRUE(page);
    const std::string expected(page->begin(), page->end());
    for (const char* address : {"veltrane://localhost/", "veltrane://localhost/index.html",
                                "veltrane://localhost/settings/profile?tab=1#top",
                                "veltrane://localhost/%2E%2E/missing"}) {
        SCOPED_TRACE(address);
        const auto [body, mime_type] = load(address);
        EXPECT_EQ(body, expected);
        EXPECT_EQ(mime_type, "text/html");
    }
}

}  // namespace
}  // namespace veltrane::platform::gtk
