#include "platform/win32/thread_name.hpp"

#include <windows.h>

#include <string>

#include "platform/main_thread.hpp"

namespace veltrane::platform {

namespace win32 {

void name_current_thread(std::wstring_view name) {
    // Looked up at run time: mingw-w64's headers do not declare it, and older systems lack it.
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const auto set_description =
        reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description) {
        const std::wstring text(name);
        (void)SUCCEEDED(set_description(GetCurrentThread(), text.c_str()));
    }
}

}  // namespace win32

void name_main_thread() {
    win32::name_current_thread(L"main");
}

}  // namespace veltrane::platform
