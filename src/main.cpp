#include "src/shell.hpp"

int main() {
    // The main thread is the one that runs run_shell and the event loop. It keeps the
    // process's own name: on Linux a thread name given to it would rename the process.
    veltrane::run_shell();
}
