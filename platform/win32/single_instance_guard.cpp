#include "platform/win32/single_instance_guard.hpp"

#include <shellapi.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/test_fault.hpp"
#include "platform/win32/wide_text.hpp"
#include "src/second_launch_message.hpp"

namespace veltrane::platform::win32 {

namespace {

constexpr UINT hand_over_timeout_ms = 10'000;

std::wstring current_directory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring directory(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, directory.data());
    if (written == 0 || written >= length) {
        return {};
    }
    directory.resize(written);
    return directory;
}

std::vector<std::string> command_line_arguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; arguments && i < count; ++i) {
        result.push_back(to_utf8(arguments[i]));
    }
    LocalFree(arguments);
    return result;
}

// Hands this launch to the running copy's guard window; its answer is not needed.
void hand_over(HWND running_copy) {
    DWORD owner = 0;
    GetWindowThreadProcessId(running_copy, &owner);
    if (owner != 0) {
        AllowSetForegroundWindow(owner);
    }
    std::string payload = current_launch_payload();
    COPYDATASTRUCT data{.dwData = second_launch_type,
                        .cbData = static_cast<DWORD>(payload.size()),
                        .lpData = payload.data()};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(running_copy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                        hand_over_timeout_ms, &answer);
}

std::unexpected<Error> failure(std::string_view what, const std::wstring& name, DWORD code) {
    return std::unexpected(Error{"cannot " + std::string(what) + " \"" + to_utf8(name) +
                                 "\": " + system_error_text(code)});
}

// The test build can make the guard's class or window fail, which nothing outside the process
// can cause; the failure looks as the system's would.
ATOM register_guard_class(const WNDCLASSEXW& window_class) {
    if (injected_fault("guard-class")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return RegisterClassExW(&window_class);
}

// Zero size, hidden, click-through and never activated; a message-only window would not be
// found by FindWindowW.
HWND create_guard_window(const std::wstring& class_name, const std::wstring& window_name,
                         HINSTANCE instance) {
    if (injected_fault("guard-window")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW,
                           class_name.c_str(), window_name.c_str(), WS_OVERLAPPED | WS_POPUP, 0, 0,
                           0, 0, nullptr, nullptr, instance, nullptr);
}

}  // namespace

std::string current_launch_payload() {
    return encode_second_launch_payload(SecondLaunchMessage{
        .working_directory = to_utf8(current_directory()), .arguments = command_line_arguments()});
}

std::expected<std::unique_ptr<SingleInstanceGuard>, Error> SingleInstanceGuard::acquire(
    std::wstring_view identifier, Receiver receiver) {
    const std::wstring mutex_name = std::wstring(identifier) + L"-sim";
    const std::wstring class_name = std::wstring(identifier) + L"-sic";
    const std::wstring window_name = std::wstring(identifier) + L"-siw";

    std::unique_ptr<SingleInstanceGuard> guard(new SingleInstanceGuard);
    guard->mutex_ = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
    if (!guard->mutex_) {
        // Without the mutex this copy can tell neither whether another one runs nor keep later
        // ones from running beside it.
        return failure("create the single-instance mutex", mutex_name, GetLastError());
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND running_copy = FindWindowW(class_name.c_str(), window_name.c_str())) {
            hand_over(running_copy);
            std::exit(0);
        }
        // Another process holds the name without a guard window: this copy keeps nothing.
        CloseHandle(guard->mutex_);
        guard->mutex_ = nullptr;
        return guard;
    }

    // This copy holds the mutex now; on a failure below, the guard's end releases it together
    // with whatever else was made.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{.cbSize = sizeof(WNDCLASSEXW),
                             .lpfnWndProc = window_procedure,
                             .hInstance = instance,
                             .lpszClassName = class_name.c_str()};
    if (!register_guard_class(window_class)) {
        return failure("register the single-instance window class", class_name, GetLastError());
    }
    guard->class_name_ = class_name;
    guard->receiver_ = std::move(receiver);
    guard->window_ = create_guard_window(class_name, window_name, instance);
    if (!guard->window_) {
        return failure("create the single-instance window", window_name, GetLastError());
    }
    SetWindowLongPtrW(guard->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(guard.get()));
    return guard;
}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

void SingleInstanceGuard::release() {
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!class_name_.empty()) {
        UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
        class_name_.clear();
    }
}

LRESULT CALLBACK SingleInstanceGuard::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                       LPARAM lparam) {
    if (message != WM_COPYDATA) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* guard = reinterpret_cast<SingleInstanceGuard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (guard && data) {
        const std::span<const std::uint8_t> payload(static_cast<const std::uint8_t*>(data->lpData),
                                                    data->lpData ? data->cbData : 0);
        guard->receiver_(data->dwData, payload);
    }
    return 1;
}

}  // namespace veltrane::platform::win32
