#pragma once

#include <string_view>

namespace veltrane::platform {

// Ends the process after a failure that start-up cannot recover from: writes the message
// (and ": " with the description, when there is one) to standard error, then exits with 101.
[[noreturn]] void fatal_stop(std::string_view message);
[[noreturn]] void fatal_stop(std::string_view message, std::string_view description);

}  // namespace veltrane::platform
