#include "platform/win32/window_placement.hpp"

#include <cmath>

namespace veltrane::platform::win32 {

namespace {

constexpr double default_dpi = 96.0;

// The per-monitor DPI functions arrived with Windows 10; older systems scale nothing.
template <class Function>
Function user32_function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

UINT system_dpi() {
    static const auto get_dpi = user32_function<UINT(WINAPI*)()>("GetDpiForSystem");
    return get_dpi ? get_dpi() : static_cast<UINT>(default_dpi);
}

UINT window_dpi(HWND window) {
    static const auto get_dpi = user32_function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = get_dpi ? get_dpi(window) : 0;
    return dpi ? dpi : system_dpi();
}

SIZE outer_size(LogicalSize size, UINT dpi) {
    static const auto adjust_for_dpi =
        user32_function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    const double scale = dpi / default_dpi;
    RECT rect{0, 0, static_cast<LONG>(std::lround(size.width * scale)),
              static_cast<LONG>(std::lround(size.height * scale))};
    if (adjust_for_dpi) {
        adjust_for_dpi(&rect, window_style, FALSE, window_ex_style, dpi);
    } else {
        AdjustWindowRectEx(&rect, window_style, FALSE, window_ex_style);
    }
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

POINT centred_position(SIZE outer) {
    MONITORINFO monitor{.cbSize = sizeof(MONITORINFO)};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    return POINT{work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2};
}

}  // namespace veltrane::platform::win32
