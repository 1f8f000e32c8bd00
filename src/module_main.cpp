// The program's entry on Linux, where it is a module: the launcher has settled the single
// running copy before anything of the program is loaded.
#include "platform/program_main.hpp"
#include "src/shell.hpp"

namespace veltrane {

void program_main() {
    // As in an executable's main, the main thread keeps the process's own name.
    run_shell();
}

}  // namespace veltrane
