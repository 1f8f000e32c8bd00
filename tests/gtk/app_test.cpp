// The GTK backend's build and event loop on a private X display (xvfb-run): plugins come up in
// order with their settings, the setup step runs once before the ready notification, and the
// process ends with 0 once the last window is closed, or with 101 when the setup step fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/app.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform {
namespace {

// Writes each notification to standard error, where the death tests read it.
class TellingPlugin final : public Plugin {
  public:
    TellingPlugin(std::string name, std::vector<std::string>* log, bool fails = false)
        : name_(std::move(name)), log_(log), fails_(fails) {}

    std::string_view name() const override { return name_; }
    std::expected<void, Error> initialize(const AppHandle&,
                                          const nlohmann::json& settings) override {
        if (log_)
            log_->push_back(name_ + " " + settings.dump());
        if (fails_)
            return std::unexpected(Error{name_ + " cannot start"});
        return {};
    }
    void on_ready(const AppHandle&) override { std::fprintf(stderr, "ready %s\n", name_.c_str()); }
    void on_exit(const AppHandle&) override { std::fprintf(stderr, "exit %s\n", name_.c_str()); }

  private:
    std::string name_;
    std::vector<std::string>* log_;
    bool fails_;
};

AppContext test_context() {
    AppContext context;
    context.configuration.app_identifier = "app.veltrane.backend-test";
    context.configuration.plugin_settings["second"] = nlohmann::json{{"level", 2}};
    return context;
}

gboolean close_every_window(gpointer) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        gtk_widget_destroy(GTK_WIDGET(item->data));
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

class GtkAppTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        data_home_ = std::filesystem::temp_directory_path() / "veltrane-gtk-app-test";
        setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(data_home_); }
    static inline std::filesystem::path data_home_;
};

TEST_F(GtkAppTest, InitialisesPluginsInOrderWithTheirSettingsUntilOneFails) {
    std::vector<std::string> log;
    Builder builder;
    builder.plugin(std::make_unique<TellingPlugin>("first", &log))
        .plugin(std::make_unique<TellingPlugin>("second", &log))
        .plugin(std::make_unique<TellingPlugin>("broken", &log, true))
        .plugin(std::make_unique<TellingPlugin>("never", &log));
    auto app = std::move(builder).build(test_context());
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error().description, "broken cannot start");
    EXPECT_EQ(log, (std::vector<std::string>{"first null", "second {\"level\":2}", "broken null"}));
}

TEST_F(GtkAppTest, RunsTheSetupOnceBeforeReadyAndEndsWithZeroWhenTheLastWindowCloses) {
    auto run = [] {
        Builder builder;
        builder.plugin(std::make_unique<TellingPlugin>("first", nullptr))
            .plugin(std::make_unique<TellingPlugin>("second", nullptr));
        builder.setup([](App& app) -> std::expected<void, Error> {
            std::fprintf(stderr, "setup\n");
            WebviewWindowBuilder window_builder(app.handle(), "main",
                                                *url::Url::parse("about:blank"));
            window_builder.title("Backend test");
            auto window = std::move(window_builder).build();
            if (!window)
                return std::unexpected(window.error());
            std::fprintf(stderr, "found %d\n", app.handle().get_webview_window("main").has_value());
            g_timeout_add(500, close_every_window, nullptr);
            return {};
        });
        auto app = std::move(builder).build(test_context());
        if (!app)
            std::exit(3);
        app->run();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "setup\nfound 1\nready first\nready second\n(.|\n)*exit first\nexit second\n");
}

TEST_F(GtkAppTest, AFailedSetupStopsWithItsMessage) {
    auto run = [] {
        Builder builder;
        builder.plugin(std::make_unique<TellingPlugin>("first", nullptr));
        builder.setup([](App&) -> std::expected<void, Error> {
            return std::unexpected(Error{"no window today"});
        });
        auto app = std::move(builder).build(test_context());
        if (!app)
            std::exit(3);
        app->run();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(101),
                "Failed to setup app: error encountered during setup hook: no window today\n");
}

}  // namespace
}  // namespace veltrane::platform
