#pragma once

#include <filesystem>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// The engine writes cookies and stored data into the profile folder without telling anyone
// when that fails (a full disk). Every web view of the context tries a small write there when a
// page is committed, and the context every half minute; the first failure is told to the user
// once, on standard error.
void report_profile_write_failures(WebKitWebContext* context, std::filesystem::path folder);
void check_profile_writes_on_load(WebKitWebView* view);

}  // namespace veltrane::platform::gtk
