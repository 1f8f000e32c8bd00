// The backend module's entry: takes over the launcher's claim, then runs the program.
#include "platform/gtk/backend_module.hpp"
#include "platform/gtk/single_instance_claim.hpp"
#include "platform/program_main.hpp"

extern "C" void veltrane_backend_main(GApplication* claim) {
    veltrane::platform::single_instance::adopt_claim(claim);
    veltrane::program_main();
}
