#pragma once

#include <cstdlib>
#include <string_view>

namespace veltrane::platform {

// Test builds only: the environment variable VELTRANE_TEST_FAULT names one start-up step that a
// process test makes fail, since nothing outside the process can cause it: "thread-create"
// (the start-up thread cannot be created), "context-panic" (its work ends with an exception)
// or "build" (the application's build returns an error). Other builds never fail on purpose.
inline bool injected_fault(std::string_view step) {
#ifdef VELTRANE_TEST_HOOKS
    const char* chosen = std::getenv("VELTRANE_TEST_FAULT");
    return chosen && step == chosen;
#else
    (void)step;
    return false;
#endif
}

}  // namespace veltrane::platform
