#pragma once

#include <windows.h>

#include "platform/window.hpp"

namespace veltrane::platform::win32 {

// Every top-level window's style: a normal resizable window with a title bar.
inline constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD window_ex_style = 0;

// The system's DPI, and a window's own; 96 on systems without per-monitor scaling.
UINT system_dpi();
UINT window_dpi(HWND window);

// The outer size of a window whose client area is `size` logical pixels at `dpi`.
SIZE outer_size(LogicalSize size, UINT dpi);

// Centred in the primary monitor's work area, frame included, and never shrunk to fit.
POINT centred_position(SIZE outer);

}  // namespace veltrane::platform::win32
