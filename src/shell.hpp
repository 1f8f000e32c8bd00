#pragma once

namespace veltrane {

// The program's start-up: sets up the application builder, has the start-up context built on
// a thread of its own, builds the application and gives the calling thread to its event loop.
// It ends only by ending the process.
[[noreturn]] void run_shell();

}  // namespace veltrane
