#include "platform/main_thread.hpp"
#include "src/shell.hpp"

int main() {
    // The main thread runs run_shell and the event loop; it is named before either starts.
    veltrane::platform::name_main_thread();
    veltrane::run_shell();
}
