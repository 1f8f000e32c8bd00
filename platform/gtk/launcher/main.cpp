// The program's executable on Linux, linked against GIO alone: it settles the single running
// copy first, so that a launch that hands over costs what a GIO program costs, and only the
// copy that keeps running loads the backend module with GTK, WebKit and the rest.
#include <chrono>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "platform/fatal.hpp"
#include "platform/gtk/launcher/claim.hpp"
#include "platform/gtk/launcher/load_backend.hpp"
#include "src/context/app_identifier.hpp"

namespace {

// The whole wait of a later launch, on the bus and on the running copy together.
constexpr std::chrono::seconds hand_over_bound{10};

}  // namespace

int main(int argc, char** argv) {
    using namespace veltrane::platform;
    const auto deadline = std::chrono::steady_clock::now() + hand_over_bound;
    // The module is loaded while the name is being taken, once no running copy was found, and
    // never by a launch that found one.
    std::optional<std::expected<gtk::BackendMain, Error>> backend;
    const auto load = [&backend] { backend = gtk::load_backend(); };
    const gtk::Claim claim = gtk::claim_single_instance(
        veltrane::app_identifier, std::span(argv, static_cast<std::size_t>(argc)), deadline, load);
    if (claim.outcome == gtk::Claim::Outcome::HandedOver)
        return 0;
    if (!backend)
        load();
    if (!*backend)
        fatal_stop("unable to load the program's backend module", backend->error().description);
    (**backend)(claim.application);
    std::unreachable();  // the entry's [[noreturn]] is not seen through the pointer
}
