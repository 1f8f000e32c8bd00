#pragma once

#include "platform/app.hpp"

namespace veltrane {

// Test builds only: faults that process tests cannot cause from outside, chosen by
// environment variables. VELTRANE_TEST_BUILD=fail adds a plugin whose initialisation fails,
// so the application's build returns an error. (The start-up thread's faults are the
// platform's: VELTRANE_TEST_STARTUP_THREAD.) Other builds add nothing.
#ifdef VELTRANE_TEST_HOOKS
void add_test_faults(platform::Builder& builder);
#else
inline void add_test_faults(platform::Builder&) {}
#endif

}  // namespace veltrane
