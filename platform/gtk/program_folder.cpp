#include "platform/gtk/program_folder.hpp"

#include <string>
#include <system_error>

namespace veltrane::platform::gtk {

std::expected<std::filesystem::path, Error> program_folder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(Error{"cannot read /proc/self/exe: " + error.message()});
    return executable.parent_path();
}

std::filesystem::path beside_program(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path here = folder / name;
    const std::filesystem::path installed = folder / ".." / "lib" / "veltrane" / name;
    std::error_code error;
    if (!std::filesystem::exists(here, error) && std::filesystem::exists(installed, error))
        return installed.lexically_normal();
    return here;
}

}  // namespace veltrane::platform::gtk
