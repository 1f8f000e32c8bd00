// The single-instance guard on GApplication: the first copy owns the application identifier
// on the session bus; a later launch forwards its command line to it and ends.
#include "platform/single_instance.hpp"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <gio/gio.h>

#include "platform/app.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::single_instance {

namespace {

// How long a later launch waits for the running copy, in all.
constexpr int forwarding_timeout_ms = 10'000;

// This process's arguments as the kernel holds them, the program path first.
std::vector<std::string> own_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

// Cancels a blocking bus call that has not finished in time.
class Watchdog {
  public:
    Watchdog(GCancellable* cancellable, std::chrono::milliseconds limit)
        : thread_([this, cancellable, limit] {
              std::unique_lock lock(mutex_);
              if (!finished_.wait_for(lock, limit, [this] { return done_; }))
                  g_cancellable_cancel(cancellable);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

// Sends this launch's command line to the copy that owns the name, as GApplication's
// CommandLine call, waits for the answer at most the time-out and ignores it.
void forward_command_line(GApplication* application) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (!bus)
        return;
    const std::vector<std::string> arguments = own_arguments();
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());

    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
    if (char* cwd = getcwd(nullptr, 0)) {
        g_variant_builder_add(&platform_data, "{sv}", "cwd", g_variant_new_bytestring(cwd));
        std::free(cwd);
    }
    GVariant* parameters =
        g_variant_new("(o@aaya{sv})", "/org/gtk/Application/CommandLine",
                      g_variant_new_bytestring_array(argv.data(), static_cast<gssize>(argv.size())),
                      &platform_data);
    GVariant* answer = g_dbus_connection_call_sync(
        bus, g_application_get_application_id(application),
        g_application_get_dbus_object_path(application), "org.gtk.Application", "CommandLine",
        parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, forwarding_timeout_ms, nullptr, nullptr);
    if (answer)
        g_variant_unref(answer);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

class Guard final : public Plugin {
  public:
    explicit Guard(Callback callback) : callback_(std::move(callback)) {}
    ~Guard() override { release(); }

    std::string_view name() const override { return "single-instance"; }

    std::expected<void, Error> initialize(const AppHandle& app, const nlohmann::json&) override {
        const std::string& identifier = app.context().configuration.app_identifier;
        if (!g_application_id_is_valid(identifier.c_str())) {
            return std::unexpected(
                Error{"\"" + identifier + "\" is not a valid application identifier"});
        }
        application_ = g_application_new(identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
        app_.emplace(app);
        g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);

        // GApplication's registration asks a running copy for its actions and would wait
        // for it without a bound.
        GCancellable* cancellable = g_cancellable_new();
        gboolean registered = FALSE;
        {
            Watchdog watchdog(cancellable, std::chrono::milliseconds(forwarding_timeout_ms));
            registered = g_application_register(application_, cancellable, nullptr);
        }
        const bool timed_out = g_cancellable_is_cancelled(cancellable);
        g_object_unref(cancellable);

        if (timed_out) {
            // Another copy holds the name but does not answer: the launch still ends.
            std::exit(0);
        }
        if (!registered) {
            // The name's owner is not a copy of this program: run as an independent copy.
            release();
            return {};
        }
        if (g_application_get_is_remote(application_)) {
            forward_command_line(application_);
            std::exit(0);
        }
        // Without a session bus GApplication runs unregistered and this copy is independent.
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
            g_object_unref(application_);
            application_ = nullptr;
        }
    }

    Callback callback_;
    std::optional<AppHandle> app_;
    GApplication* application_ = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> init(Callback callback) {
    return std::make_unique<Guard>(std::move(callback));
}

}  // namespace veltrane::platform::single_instance
