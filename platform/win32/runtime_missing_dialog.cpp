#include <windows.h>

#include <commctrl.h>

#include "platform/win32/open_address.hpp"
#include "platform/win32/webview_runtime.hpp"
#include "platform/win32/wide_text.hpp"

namespace veltrane::platform::win32 {

namespace {

constexpr wchar_t download_page[] =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

HRESULT CALLBACK follow_link(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
    if (notification == TDN_HYPERLINK_CLICKED) {
        // A failed hand-off leaves the dialog as it is; the user can still copy the address.
        (void)open_address(to_utf8(reinterpret_cast<const wchar_t*>(lparam)), std::nullopt);
    }
    return S_OK;
}

}  // namespace

void show_runtime_missing_dialog() {
    const std::wstring text = std::wstring(L"Could not find the WebView2 Runtime.\n\n") +
                              L"Make sure it is installed or download it from <A HREF=\"" +
                              download_page + L"\">" + download_page +
                              L"</A>\n\nYou may have it installed on another user account, but "
                              L"it is not available for this one.";
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.dwFlags = TDF_ENABLE_HYPERLINKS;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = follow_link;

    // TaskDialogIndirect lives in version 6 of the common controls, which the executable's
    // manifest selects; looked up so that a missing one cannot keep the program from loading.
    using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    auto task_dialog = reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
    if (task_dialog) {
        task_dialog(&config, nullptr, nullptr, nullptr);
    }
}

}  // namespace veltrane::platform::win32
