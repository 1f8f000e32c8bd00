#pragma once

#include <string_view>

namespace veltrane::platform::win32 {

// Gives the calling thread a description, where the system has the call (Windows 10 1607 and
// later). Naming is a debugging aid: a failure leaves the thread unnamed.
void name_current_thread(std::wstring_view name);

}  // namespace veltrane::platform::win32
