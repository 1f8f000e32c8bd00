// A test tool that acts on the running program from another Windows process, as the system or
// a user would, and prints what it finds on standard output (key=value lines).
//   send TYPE TEXT           WM_COPYDATA of TYPE with TEXT ("|" and "\0" spelled as such) to the
//                            guard window of app.veltrane.desktop
//   state TITLE              the top-level window's state
//   minimize TITLE           minimises it
//   resize TITLE W H         asks for an outer size of W by H, then reports the state
//   thread-name TITLE        the name (thread description) of the thread that owns the window
//   hold-mutex NAME SECONDS  holds a mutex of that name for a while, without any window
//   hold-event NAME SECONDS  holds an event of that name for a while, so no mutex can have it
//   open ADDRESS             hands the address to the link opener's ShellExecuteW
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/win32/open_address.hpp"
#include "platform/win32/wide_text.hpp"

namespace {

using veltrane::platform::win32::to_utf8;

// "\0" in the text stands for a NUL byte.
std::string unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\\0") {
            bytes.push_back('\0');
            ++i;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

HWND find_top_level(const wchar_t* title) {
    return FindWindowW(L"veltrane-window", title);
}

int report_state(HWND window) {
    RECT client{};
    RECT outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    std::printf("iconic=%d\nvisible=%d\nforeground=%d\nclient=%ldx%ld\nouter=%ld,%ld,%ldx%ld\n",
                IsIconic(window) ? 1 : 0, IsWindowVisible(window) ? 1 : 0,
                GetForegroundWindow() == window ? 1 : 0, client.right, client.bottom, outer.left,
                outer.top, outer.right - outer.left, outer.bottom - outer.top);
    return 0;
}

// GetThreadDescription is looked up at run time, as the program looks up its counterpart.
int report_thread_name(HWND window) {
    using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get_description =
        reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE,
                               GetWindowThreadProcessId(window, nullptr));
    PWSTR description = nullptr;
    const HRESULT result = get_description && thread ? get_description(thread, &description)
                                                     : HRESULT_FROM_WIN32(GetLastError());
    if (thread) {
        CloseHandle(thread);
    }
    if (FAILED(result)) {
        std::printf("error=0x%08lx\n", static_cast<unsigned long>(result));
        return 1;
    }
    std::printf("name=%s\n", to_utf8(description).c_str());
    LocalFree(description);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: win32_probe COMMAND ARGS...\n", stderr);
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"send" && argc == 4) {
        HWND guard = FindWindowW(L"app.veltrane.desktop-sic", L"app.veltrane.desktop-siw");
        if (!guard) {
            std::puts("found=0");
            return 1;
        }
        std::string payload = unescape(to_utf8(argv[3]));
        COPYDATASTRUCT data{.dwData = std::wcstoull(argv[2], nullptr, 10),
                            .cbData = static_cast<DWORD>(payload.size()),
                            .lpData = payload.data()};
        DWORD_PTR answer = 0;
        const LRESULT sent = SendMessageTimeoutW(
            guard, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10'000, &answer);
        std::printf("found=1\nsent=%d\nanswer=%llu\n", sent ? 1 : 0,
                    static_cast<unsigned long long>(answer));
        return 0;
    }
    if ((command == L"hold-mutex" || command == L"hold-event") && argc == 4) {
        HANDLE object = command == L"hold-mutex" ? CreateMutexW(nullptr, TRUE, argv[2])
                                                 : CreateEventW(nullptr, TRUE, FALSE, argv[2]);
        std::printf("held=%d\n", object ? 1 : 0);
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10) * 1000));
        return 0;
    }
    if (command == L"open" && argc == 3) {
        const auto opened = veltrane::platform::win32::open_address(to_utf8(argv[2]), std::nullopt);
        std::printf("opened=%d\n", opened ? 1 : 0);
        if (!opened) {
            std::printf("error=%s\n", opened.error().description.c_str());
        }
        return opened ? 0 : 1;
    }
    HWND window = find_top_level(argv[2]);
    if (!window) {
        std::puts("found=0");
        return 1;
    }
    if (command == L"state") {
        return report_state(window);
    }
    if (command == L"thread-name") {
        return report_thread_name(window);
    }
    if (command == L"minimize") {
        ShowWindow(window, SW_MINIMIZE);
        return report_state(window);
    }
    if (command == L"resize" && argc == 5) {
        SetWindowPos(window, nullptr, 0, 0, std::wcstol(argv[3], nullptr, 10),
                     std::wcstol(argv[4], nullptr, 10), SWP_NOMOVE | SWP_NOZORDER);
        return report_state(window);
    }
    std::fputs("unknown command\n", stderr);
    return 2;
}
