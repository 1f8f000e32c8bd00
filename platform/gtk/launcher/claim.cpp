// The single running copy on the session bus: the first copy owns the application identifier
// as a GApplication; a later launch sends its command line to the owner as GApplication's own
// CommandLine call and ends. GIO alone: nothing here may pull in the toolkit.
#include "platform/gtk/launcher/claim.hpp"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace veltrane::platform::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, never negative: GDBus reads -1 as its own 25 s.
int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 10'000'000));
}

// Cancels a blocking call that has no time-out of its own once the deadline has passed.
class Watchdog {
  public:
    Watchdog(GCancellable* cancellable, Clock::time_point deadline)
        : thread_([this, cancellable, deadline] {
              std::unique_lock lock(mutex_);
              if (!finished_.wait_until(lock, deadline, [this] { return done_; }))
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

// Runs a call that takes a cancellable, cancelled at the deadline.
template <class Call>
auto with_deadline(Clock::time_point deadline, Call call) {
    GCancellable* cancellable = g_cancellable_new();
    auto result = [&] {
        Watchdog watchdog(cancellable, deadline);
        return call(cancellable);
    }();
    g_object_unref(cancellable);
    return result;
}

GDBusConnection* connect_session_bus(Clock::time_point deadline) {
    return with_deadline(deadline, [](GCancellable* cancellable) {
        return g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr);
    });
}

// A copy of its own whose claim ran out of time met a bus that stopped answering, at whichever
// step. The toolkit and the engine connect to it with no time limit (the toolkit already when
// the web view is made), so for the rest of this process, its children included, there is no
// session bus, as when none runs at all. Nothing of the process reads its environment while
// the claim is settled.
void forget_unanswering_bus(const Claim& claim, Clock::time_point deadline) {
    if (claim.outcome == Claim::Outcome::Independent && Clock::now() >= deadline)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Whether the bus says the name has an owner; nothing when the bus does not answer in time.
std::optional<bool> name_has_owner(GDBusConnection* bus, const char* name,
                                   Clock::time_point deadline) {
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        remaining_ms(deadline), nullptr, nullptr);
    if (!answer)
        return std::nullopt;
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    return owned;
}

enum class Forwarded { Delivered, NotThisProgram, OwnerGone };

// Sends the command line and working directory to the name's owner as GApplication's
// CommandLine call, and waits for its answer until the deadline. A copy that does not answer in
// time still has the call; an owner that went away leaves the name free; one that answers
// otherwise than GApplication does is not this program.
Forwarded forward_command_line(GDBusConnection* bus, const char* identifier,
                               std::span<char*> arguments, Clock::time_point deadline) {
    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
    if (char* cwd = getcwd(nullptr, 0)) {
        g_variant_builder_add(&platform_data, "{sv}", "cwd", g_variant_new_bytestring(cwd));
        std::free(cwd);
    }
    // GApplication's object path: the identifier with its dots as slashes, dashes as "_".
    gchar* object_path = g_strconcat("/", identifier, nullptr);
    g_strdelimit(object_path, ".", '/');
    g_strdelimit(object_path, "-", '_');
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(
        bus, identifier, object_path, "org.gtk.Application", "CommandLine",
        g_variant_new(
            "(o@aaya{sv})", "/org/gtk/Application/CommandLine",
            g_variant_new_bytestring_array(arguments.data(), static_cast<gssize>(arguments.size())),
            &platform_data),
        G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, remaining_ms(deadline), nullptr,
        &error);
    g_free(object_path);
    if (answer) {
        g_variant_unref(answer);
        return Forwarded::Delivered;
    }
    Forwarded forwarded = Forwarded::NotThisProgram;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        forwarded = Forwarded::Delivered;
    } else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
        forwarded = Forwarded::OwnerGone;
    }
    g_error_free(error);
    return forwarded;
}

Claim hand_over_or_run_alone(Forwarded forwarded) {
    return {forwarded == Forwarded::Delivered ? Claim::Outcome::HandedOver
                                              : Claim::Outcome::Independent};
}

// Registers this process as the application's copy: it owns the identifier unless another
// launch took it first, in which case that one is handed the command line. The registration
// runs on a thread of its own beside `while_registering`; the objects it exports answer on the
// default main context all the same.
Claim register_application(GDBusConnection* bus, const char* identifier, std::span<char*> arguments,
                           Clock::time_point deadline,
                           const std::function<void()>& while_registering) {
    GApplication* application = g_application_new(identifier, G_APPLICATION_HANDLES_COMMAND_LINE);
    bool registered = false;
    std::thread registration([application, deadline, &registered] {
        registered = with_deadline(deadline, [application](GCancellable* cancellable) {
            return g_application_register(application, cancellable, nullptr) != FALSE;
        });
    });
    while_registering();
    registration.join();
    if (registered && !g_application_get_is_remote(application))
        return {Claim::Outcome::Held, application};
    g_object_unref(application);
    if (!registered) {
        // The owner is not a copy of this program, or the bus stopped answering.
        return {Claim::Outcome::Independent};
    }
    return hand_over_or_run_alone(forward_command_line(bus, identifier, arguments, deadline));
}

}  // namespace

Claim claim_single_instance(const char* identifier, std::span<char*> arguments,
                            Clock::time_point deadline,
                            const std::function<void()>& while_registering) {
    // Without a bus that answers, no copy can be found: this one runs, as it would with no
    // session at all.
    Claim claim{Claim::Outcome::Independent};
    if (GDBusConnection* bus = connect_session_bus(deadline)) {
        const std::optional<bool> owned = name_has_owner(bus, identifier, deadline);
        if (owned == true) {
            const Forwarded forwarded = forward_command_line(bus, identifier, arguments, deadline);
            claim =
                forwarded == Forwarded::OwnerGone
                    ? register_application(bus, identifier, arguments, deadline, while_registering)
                    : hand_over_or_run_alone(forwarded);
        } else if (owned == false) {
            claim = register_application(bus, identifier, arguments, deadline, while_registering);
        }
        g_object_unref(bus);
    }
    forget_unanswering_bus(claim, deadline);
    return claim;
}

}  // namespace veltrane::platform::gtk
