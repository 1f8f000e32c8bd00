// The single-instance guard on GApplication. The launcher has already claimed the application
// identifier on the session bus (or found no copy to hand over to) before this module was
// loaded; the guard takes over the registered application and answers later launches.
#include "platform/single_instance.hpp"

#include <utility>

#include "platform/app.hpp"
#include "platform/gtk/single_instance_claim.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::single_instance {

namespace {

GApplication* adopted_claim = nullptr;

class Guard final : public Plugin {
  public:
    explicit Guard(Callback callback) : callback_(std::move(callback)) {}
    ~Guard() override { release(); }

    std::string_view name() const override { return "single-instance"; }

    std::expected<void, Error> initialize(const AppHandle& app, const nlohmann::json&) override {
        application_ = std::exchange(adopted_claim, nullptr);
        if (!application_) {
            // No copy could be reached when this one started: it runs as a copy of its own.
            return {};
        }
        const std::string& identifier = app.context().configuration.app_identifier;
        if (identifier != g_application_get_application_id(application_)) {
            return std::unexpected(
                Error{"the running copy was claimed as \"" +
                      std::string(g_application_get_application_id(application_)) +
                      "\", not as \"" + identifier + "\""});
        }
        app_.emplace(app);
        g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
        return {};
    }

    void on_exit(const AppHandle&) override { release(); }

  private:
    static int on_command_line(GApplication*, GApplicationCommandLine* command_line,
                               gpointer self) {
        auto& guard = *static_cast<Guard*>(self);
        gchar** argv = g_application_command_line_get_arguments(command_line, nullptr);
        std::vector<std::string> arguments;
        for (gchar** argument = argv; argument && *argument; ++argument) {
            gchar* text = g_utf8_make_valid(*argument, -1);
            arguments.emplace_back(text);
            g_free(text);
        }
        g_strfreev(argv);
        std::string working_directory;
        if (const gchar* cwd = g_application_command_line_get_cwd(command_line)) {
            gchar* text = g_utf8_make_valid(cwd, -1);
            working_directory = text;
            g_free(text);
        }
        guard.callback_(*guard.app_, std::move(arguments), std::move(working_directory));
        return 0;
    }

    void release() {
        if (application_) {
            g_signal_handlers_disconnect_by_data(application_, this);
            g_object_unref(application_);
            application_ = nullptr;
        }
    }

    Callback callback_;
    std::optional<AppHandle> app_;
    GApplication* application_ = nullptr;
};

}  // namespace

void adopt_claim(GApplication* claim) {
    adopted_claim = claim;
}

std::unique_ptr<Plugin> init(Callback callback) {
    return std::make_unique<Guard>(std::move(callback));
}

}  // namespace veltrane::platform::single_instance
