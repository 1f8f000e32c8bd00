#pragma once

#include <functional>

#include "platform/app.hpp"

namespace veltrane {

// Test builds only (platform/test_fault.hpp). On the injected fault "build" a plugin whose
// initialisation fails is added, so that the application's build returns an error. On
// "context-panic" the start-up thread's work builds the identity from a version text that does
// not parse, so that the thread ends the way a broken version would end it. Other builds add
// nothing and keep the work.
#ifdef VELTRANE_TEST_HOOKS
void add_test_faults(platform::Builder& builder);
std::function<void()> with_test_faults(std::function<void()> context_work);
#else
inline void add_test_faults(platform::Builder&) {}
inline std::function<void()> with_test_faults(std::function<void()> context_work) {
    return context_work;
}
#endif

}  // namespace veltrane
