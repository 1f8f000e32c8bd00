#pragma once

namespace veltrane {

// The start-up context of the program.
struct AppContext {};

}  // namespace veltrane
