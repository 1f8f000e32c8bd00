#include "platform/win32/window_icon_api.hpp"

namespace veltrane::platform::win32 {
namespace {

class SystemIconApi final : public IconApi {
  public:
    int GetSystemMetrics(int index) override { return ::GetSystemMetrics(index); }
    HMODULE GetModuleHandleW(LPCWSTR name) override { return ::GetModuleHandleW(name); }
    HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy,
                      UINT flags) override {
        return ::LoadImageW(module, name, type, cx, cy, flags);
    }
    BOOL GetIconInfo(HICON icon, ICONINFO* info) override { return ::GetIconInfo(icon, info); }
    HDC CreateCompatibleDC(HDC dc) override { return ::CreateCompatibleDC(dc); }
    int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                  UINT usage) override {
        return ::GetDIBits(dc, bitmap, start, lines, bits, info, usage);
    }
    BOOL DeleteDC(HDC dc) override { return ::DeleteDC(dc); }
    BOOL DeleteObject(HGDIOBJ object) override { return ::DeleteObject(object); }
    BOOL DestroyIcon(HICON icon) override { return ::DestroyIcon(icon); }
    DWORD GetLastError() override { return ::GetLastError(); }
};

}  // namespace

IconApi& system_icon_api() {
    static SystemIconApi api;
    return api;
}

}  // namespace veltrane::platform::win32
