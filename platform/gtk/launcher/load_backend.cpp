#include "platform/gtk/launcher/load_backend.hpp"

#include <dlfcn.h>

#include <string>

#include "platform/gtk/program_folder.hpp"

namespace veltrane::platform::gtk {

std::expected<BackendMain, Error> load_backend() {
    auto folder = program_folder();
    if (!folder)
        return std::unexpected(folder.error());
    const std::string path = beside_program(*folder, backend_module_file).string();
    // Local, so that nothing of the toolkit's symbols is seen by what the launcher itself links.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module)
        return std::unexpected(Error{dlerror()});
    void* entry = dlsym(module, backend_module_entry);
    if (!entry)
        return std::unexpected(Error{dlerror()});
    return reinterpret_cast<BackendMain>(entry);
}

}  // namespace veltrane::platform::gtk
