#pragma once

#include <gio/gio.h>

namespace veltrane::platform::single_instance {

// Hands the single-instance guard the application that the launcher registered for this
// process, or null when this process runs as a copy of its own. The guard takes it over when
// the application is built.
void adopt_claim(GApplication* claim);

}  // namespace veltrane::platform::single_instance
