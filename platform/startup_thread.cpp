#include "platform/startup_thread.hpp"

#include <exception>

namespace veltrane::platform {

ThreadEnd run_to_end(const std::function<void()>& work) {
    try {
        work();
        return {};
    } catch (const std::exception& exception) {
        return {.panicked = true, .panic_text = exception.what()};
    } catch (...) {
        return {.panicked = true, .panic_text = "an exception of unknown type"};
    }
}

}  // namespace veltrane::platform
