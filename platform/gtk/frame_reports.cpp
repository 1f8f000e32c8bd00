#include "platform/gtk/frame_reports.hpp"

#include <string>

namespace veltrane::platform::gtk {

namespace {

// A form sends its data in place of its action's query (or as its body), so a form's
// activation is matched on the address without query and fragment.
std::string_view without_query(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

std::string link_key(std::string_view address) {
    return "link " + std::string(address);
}

std::string form_key(std::string_view address) {
    return "form " + std::string(without_query(address));
}

bool take_either(AnnouncedAddresses& activations, std::string_view address,
                 FrameReports::Clock::time_point now) {
    return activations.take(link_key(address), now) || activations.take(form_key(address), now);
}

}  // namespace

void FrameReports::record(std::string_view message, Clock::time_point now) {
    if (message == "activation top" || message == "activation frame") {
        frame_left_since_activation_ = false;
        return;
    }
    if (message == "leaving frame") {
        frame_left_since_activation_ = true;
        return;
    }
    if (message.starts_with("navigate ")) {
        top_navigations_.announce(std::string(message.substr(9)), now);
        return;
    }
    for (auto [place, activations] :
         {std::pair{std::string_view("activation top "), &top_activations_},
          std::pair{std::string_view("activation frame "), &frame_activations_}}) {
        if (!message.starts_with(place))
            continue;
        const std::string_view rest = message.substr(place.size());
        if (rest.size() <= 5)
            return;
        if (rest.starts_with("link "))
            activations->announce(link_key(rest.substr(5)), now);
        else if (rest.starts_with("form "))
            activations->announce(form_key(rest.substr(5)), now);
    }
}

bool FrameReports::take_top_navigation(std::string_view address, Clock::time_point now) {
    return top_navigations_.take(address, now);
}

bool FrameReports::take_top_activation(std::string_view address, Clock::time_point now) {
    return take_either(top_activations_, address, now);
}

bool FrameReports::take_activation(std::string_view address, Clock::time_point now) {
    return take_either(top_activations_, address, now) ||
           take_either(frame_activations_, address, now);
}

}  // namespace veltrane::platform::gtk
