#include "platform/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace veltrane::platform {

namespace {

[[noreturn]] void write_and_exit(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Nothing is torn down: the toolkit may be half built, and there is nothing to save.
    std::_Exit(101);
}

}  // namespace

void fatal_stop(std::string_view message) {
    write_and_exit(std::string(message) + "\n");
}

void fatal_stop(std::string_view message, std::string_view description) {
    write_and_exit(std::string(message) + ": " + std::string(description) + "\n");
}

}  // namespace veltrane::platform
