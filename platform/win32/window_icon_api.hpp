#pragma once

// The Win32 calls that the default window icon needs, behind an interface of their own so that a
// test can stand in results for them and count what is acquired and released.
#include <windows.h>

#include <memory>

#include "platform/window_icon_source.hpp"

namespace veltrane::platform::win32 {

class IconApi {
  public:
    virtual ~IconApi() = default;
    virtual int GetSystemMetrics(int index) = 0;
    virtual HMODULE GetModuleHandleW(LPCWSTR name) = 0;
    virtual HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy,
                              UINT flags) = 0;
    virtual BOOL GetIconInfo(HICON icon, ICONINFO* info) = 0;
    virtual HDC CreateCompatibleDC(HDC dc) = 0;
    virtual int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                          BITMAPINFO* info, UINT usage) = 0;
    virtual BOOL DeleteDC(HDC dc) = 0;
    virtual BOOL DeleteObject(HGDIOBJ object) = 0;
    virtual BOOL DestroyIcon(HICON icon) = 0;
    virtual DWORD GetLastError() = 0;
};

// The real calls.
IconApi& system_icon_api();

// The executable's own icon group 32512, read through these calls.
std::unique_ptr<WindowIconSource> make_icon_resource_source(IconApi& api);

}  // namespace veltrane::platform::win32
