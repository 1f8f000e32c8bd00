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

    // A report as the watcher sends it: "navigate ADDRESS" (the top frame's navigate event);
    // "activation PLACE KIND ADDRESS" with PLACE "top" or "frame" (whose document the user acted
    // in) and KIND "link" (ADDRESS the link's) or "form" (ADDRESS the form's action);
    // "activation PLACE" (the user pressed a key or a button there); or "leaving frame" (a
    // frame's document is going). Anything else is dropped.
    void record(std::string_view message, Clock::time_point now = Clock::now());
    // True, once, when the top frame announced a navigation to this address.
    bool take_top_navigation(std::string_view address, Clock::time_point now = Clock::now());
    // True, once, when the user just clicked a link to this address in the top frame's document
    // or sent a form there to it (a form's data replaces its action's query).
    bool take_top_activation(std::string_view address, Clock::time_point now = Clock::now());
    // The same for the user's activation in any frame's document, the top frame's included.
    bool take_activation(std::string_view address, Clock::time_point now = Clock::now());

    // True when a frame's document went after the user's latest press: whatever runs inside
    // that press may be the going frame's.
    bool frame_left_since_activation() const { return frame_left_since_activation_; }

  private:
    bool frame_left_since_activation_ = false;
    AnnouncedAddresses top_navigations_;
    AnnouncedAddresses top_activations_;
    AnnouncedAddresses frame_activations_;
};

}  // namespace veltrane::platform::gtk
