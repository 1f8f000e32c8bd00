#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform {

// The start-up thread builds the application context on a stack of its own.
inline constexpr std::size_t startup_thread_stack_size = 0x800000;

// How the thread's work ended: finished, or panicked with the text of the exception that ended
// it, so that the caller can say why.
struct ThreadEnd {
    bool panicked = false;
    std::string panic_text;
};

// Runs the work on a new thread named `name` whose stack reserves 8 MiB, and waits for it
// without a time limit. An error, with the system's text, when the thread cannot be created.
// Each backend implements it. Test builds fail here on the fault "thread-create"
// (platform/test_fault.hpp).
std::expected<ThreadEnd, Error> run_startup_thread(std::string_view name,
                                                   std::function<void()> work);

// Runs the work on the calling thread and catches whatever it throws; the backends' thread
// bodies use it.
ThreadEnd run_to_end(const std::function<void()>& work);

}  // namespace veltrane::platform
