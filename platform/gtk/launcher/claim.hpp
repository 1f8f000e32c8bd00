#pragma once

#include <chrono>
#include <functional>
#include <span>

#include <gio/gio.h>

namespace veltrane::platform::gtk {

// What became of this launch's claim on the application identifier.
struct Claim {
    enum class Outcome {
        // This process owns the identifier on the session bus; `application` is registered.
        Held,
        // No copy of this program could be reached: no session bus, one that does not answer,
        // or a name held by something else. This process runs as a copy of its own.
        Independent,
        // The running copy was given this launch's command line (or did not answer in time).
        HandedOver,
    };
    Outcome outcome;
    GApplication* application = nullptr;
};

// Claims the identifier for this process, or hands the command line and working directory over
// to the copy that holds it. Every wait on the bus and on the running copy together ends by the
// deadline. Once no running copy was found, `while_registering` runs on the calling thread
// while the name is being taken, since this process will almost surely keep running.
Claim claim_single_instance(const char* identifier, std::span<char*> arguments,
                            std::chrono::steady_clock::time_point deadline,
                            const std::function<void()>& while_registering);

}  // namespace veltrane::platform::gtk
