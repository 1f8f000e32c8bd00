#pragma once

namespace veltrane {

// The program's entry where the backend starts it from a module that a small launcher loads
// (Linux): defined by the program, called once on the main thread, never returns.
[[noreturn]] void program_main();

}  // namespace veltrane
