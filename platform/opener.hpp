#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/plugin.hpp"

namespace veltrane::platform::opener {

// The link opener, plugin "opener": hands addresses to the system's default handler and
// places its click script in every page.
class Opener : public Plugin {
public:
    std::string_view name() const final { return "opener"; }

    // Hands the address to the default handler for its scheme, or to the named application,
    // detached from this process; an error says why the hand-off did not happen.
    virtual std::expected<void, Error> open_url(std::string_view url,
                                                std::optional<std::string_view> with) = 0;
};

// The backend's link opener with its default settings.
std::unique_ptr<Opener> init();

}  // namespace veltrane::platform::opener
