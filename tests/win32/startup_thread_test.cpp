#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/startup_thread.hpp"

namespace veltrane::platform {
namespace {

TEST(StartupThread, ReservesEightMebibytesAndCarriesItsName) {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    std::wstring name;
    const auto end = run_startup_thread("veltrane-context", [&] {
        GetCurrentThreadStackLimits(&low, &high);
        using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
        const auto get_description =
            reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        PWSTR description = nullptr;
        if (get_description && SUCCEEDED(get_description(GetCurrentThread(), &description))) {
            name = description;
            LocalFree(description);
        }
    });
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->panicked);
    EXPECT_EQ(high - low, startup_thread_stack_size);
    EXPECT_EQ(name, L"veltrane-context");
}

TEST(StartupThread, AnExceptionIsAnAbnormalEnd) {
    const auto end = run_startup_thread("veltrane-context",
                                        [] { throw std::runtime_error("context build failed"); });
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->panicked);
    EXPECT_EQ(end->panic_text, "context build failed");
}

}  // namespace
}  // namespace veltrane::platform
