#pragma once

#include <cstdlib>
#include <string_view>

namespace veltrane::platform {

// Test builds only: the environment variable VELTRANE_TEST_FAULT names one start-up step that a
// process test makes fail, since nothing outside the process can cause it: "thread-create"
// (the start-up thread cannot be created), "context-panic" (the context's build panics, as a
// version text that does not parse makes it), "build" (the application's build returns an
// error), and on Windows "guard-class" and "guard-window" (the single-instance guard's window
// class or window cannot be made). Other builds never fail on purpose.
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
