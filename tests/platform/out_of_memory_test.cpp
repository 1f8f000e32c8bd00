#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <new>

// Under AddressSanitizer an impossible allocation must fail like it does without it (null
// from malloc), not end in the sanitizer's own report.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// More than any machine has; volatile so the compiler cannot reason about the size.
volatile std::size_t absurd_size = std::size_t{1} << 62;

void* volatile kept_block;

void keep(void* block) {
    kept_block = block;
}

TEST(OutOfMemoryDeathTest, AFailedAllocationWritesItsSizeAndAborts) {
    const char* message = "memory allocation of 4611686018427387904 bytes failed";
    EXPECT_EXIT(keep(::operator new(absurd_size)), testing::KilledBySignal(SIGABRT), message);
    EXPECT_EXIT(keep(::operator new[](absurd_size)), testing::KilledBySignal(SIGABRT), message);
    EXPECT_EXIT(keep(::operator new (absurd_size, std::align_val_t{64})),
                testing::KilledBySignal(SIGABRT), message);
}

TEST(OutOfMemory, NothrowFormsStillAnswerNull) {
    EXPECT_EQ(::operator new(absurd_size, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](absurd_size, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(OutOfMemory, OrdinaryAllocationsWork) {
    auto* aligned = ::operator new (100, std::align_val_t{256});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
    ::operator delete (aligned, std::align_val_t{256});
    auto* empty = ::operator new(0);
    EXPECT_NE(empty, nullptr);
    ::operator delete(empty);
}

}  // namespace
