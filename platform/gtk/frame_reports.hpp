#pragma once

#include <string_view>

#include "platform/gtk/announced_addresses.hpp"

namespace veltrane::platform::gtk {

// What the watcher in the page's frames reported, waiting for the engine's decisions. Only the
// top frame's watcher announces navigations; every frame's watcher reports the user's own
// activations in its document (a real click on a link, a real submission of a form, which no
// script can make), with the address they lead to. No report of a frame can make a navigation
// the top frame's.
class FrameReports {
  public:
    using Clock = AnnouncedAddresses::Clock;

    // A report as the watcher sends it: "navigate ADDRESS" (the top frame's navigate event), or
    // "activation PLACE KIND ADDRESS" with PLACE "top" or "frame" (whose document the user acted
    // in) and KIND "link" (ADDRESS the link's) or "form" (ADDRESS the form's action). Anything
    // else is dropped.
    void record(std::string_view message, Clock::time_point now = Clock::now());
    // True, once, when the top frame announced a navigation to this address.
    bool take_top_navigation(std::string_view address, Clock::time_point now = Clock::now());
    // True, once, when the user just clicked a link to this address in the top frame's document
    // or sent a form there to it (a form's data replaces its action's query).
    bool take_top_activation(std::string_view address, Clock::time_point now = Clock::now());
    // The same for the user's activation in any frame's document, the top frame's included.
    bool take_activation(std::string_view address, Clock::time_point now = Clock::now());

  private:
    AnnouncedAddresses top_navigations_;
    AnnouncedAddresses top_activations_;
    AnnouncedAddresses frame_activations_;
};

}  // namespace veltrane::platform::gtk
