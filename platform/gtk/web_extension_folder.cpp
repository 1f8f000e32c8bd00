#include "platform/gtk/web_extension_folder.hpp"

#include <system_error>

namespace veltrane::platform::gtk {

std::filesystem::path web_extension_folder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path() : program.parent_path()) / "web-extensions";
}

}  // namespace veltrane::platform::gtk
