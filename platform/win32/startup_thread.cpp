#include "platform/startup_thread.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/test_fault.hpp"
#include "platform/win32/wide_text.hpp"

namespace veltrane::platform {

namespace {

struct ThreadOrder {
    std::wstring name;
    std::function<void()> work;
    ThreadEnd end = ThreadEnd::Finished;
};

// Not declared by mingw-w64's headers, and missing before Windows 10 1607.
void name_current_thread(const std::wstring& name) {
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const auto set_description =
        reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description) {
        // Naming is a debugging aid; a failure leaves the thread unnamed.
        (void)SUCCEEDED(set_description(GetCurrentThread(), name.c_str()));
    }
}

DWORD WINAPI thread_main(void* parameter) {
    auto& order = *static_cast<ThreadOrder*>(parameter);
    name_current_thread(order.name);
    try {
        order.work();
    } catch (...) {
        order.end = ThreadEnd::Panicked;
    }
    return 0;
}

}  // namespace

std::expected<ThreadEnd, Error> run_startup_thread(std::string_view name,
                                                   std::function<void()> work) {
    ThreadOrder order{.name = win32::to_wide(name), .work = std::move(work)};
    if (injected_fault("thread-create")) {
        return std::unexpected(Error{win32::system_error_text(ERROR_NOT_ENOUGH_MEMORY)});
    }
    if (injected_fault("context-panic")) {
        order.work = [] { throw std::runtime_error("start-up thread made to fail by a test"); };
    }
    HANDLE thread = CreateThread(nullptr, startup_thread_stack_size, thread_main, &order,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        return std::unexpected(Error{win32::system_error_text(GetLastError())});
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return order.end;
}

}  // namespace veltrane::platform
