#pragma once

#include <string>

namespace veltrane::platform {

// A failure of the framework layer, carried with the text that is printed for it.
struct Error {
    std::string description;
};

}  // namespace veltrane::platform
