#pragma once

#include "platform/app.hpp"

namespace veltrane {

// Test builds only: on the injected fault "build" (platform/test_fault.hpp) a plugin whose
// initialisation fails is added, so that the application's build returns an error. Other
// builds add nothing.
#ifdef VELTRANE_TEST_HOOKS
void add_test_faults(platform::Builder& builder);
#else
inline void add_test_faults(platform::Builder&) {}
#endif

}  // namespace veltrane
