#pragma once

namespace veltrane::platform {

// Names the calling thread, the program's main thread, "main" where the system keeps a thread's
// name apart from the process's. Windows does (the thread description that debuggers and crash
// reports show); on Linux the main thread's name is the process's own, which it keeps.
#ifdef _WIN32
void name_main_thread();
#else
inline void name_main_thread() {}
#endif

}  // namespace veltrane::platform
