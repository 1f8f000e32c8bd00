#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform {

// The start-up thread builds the application context on a stack of its own.
inline constexpr std::size_t startup_thread_stack_size = 0x800000;

enum class ThreadEnd { Finished, Panicked };

// Runs the work on a new thread named `name` whose stack reserves 8 MiB, and waits for it
// without a time limit. An error, with the system's text, when the thread cannot be created;
// Panicked when the work ended with an exception. Each backend implements it.
// Test builds fail here on the faults "thread-create" and "context-panic"
// (platform/test_fault.hpp).
std::expected<ThreadEnd, Error> run_startup_thread(std::string_view name,
                                                   std::function<void()> work);

}  // namespace veltrane::platform
