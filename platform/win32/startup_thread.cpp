#include "platform/startup_thread.hpp"

#include <windows.h>

#include <string>

#include "platform/test_fault.hpp"
#include "platform/win32/thread_name.hpp"
#include "platform/win32/wide_text.hpp"

namespace veltrane::platform {

namespace {

struct ThreadOrder {
    std::wstring name;
    std::function<void()> work;
    ThreadEnd end;
};

DWORD WINAPI thread_main(void* parameter) {
    auto& order = *static_cast<ThreadOrder*>(parameter);
    win32::name_current_thread(order.name);
    order.end = run_to_end(order.work);
    return 0;
}

}  // namespace

std::expected<ThreadEnd, Error> run_startup_thread(std::string_view name,
                                                   std::function<void()> work) {
    ThreadOrder order{.name = win32::to_wide(name), .work = std::move(work)};
    if (injected_fault("thread-create")) {
        return std::unexpected(Error{win32::system_error_text(ERROR_NOT_ENOUGH_MEMORY)});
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
