#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::gtk {

// The folder that holds the running executable, read from /proc/self/exe, so that a link to
// the program elsewhere still finds what was built or installed beside it.
std::expected<std::filesystem::path, Error> program_folder();

// The first of the places where a part shipped beside the program may be: the program's own
// folder (the build tree, or an installation that keeps everything together), then
// ../lib/veltrane (an installation that keeps the executable in bin). The program's folder
// when neither holds it, so that a failure names a path.
std::filesystem::path beside_program(const std::filesystem::path& folder, std::string_view name);

}  // namespace veltrane::platform::gtk
