#pragma once

#include <windows.h>

#include "src/context/window_icon.hpp"

namespace veltrane::platform::win32 {

// A system icon made from the RGBA pixels; null when the system cannot make one.
HICON create_icon(const DefaultWindowIcon& icon);

}  // namespace veltrane::platform::win32
