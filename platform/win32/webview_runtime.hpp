#pragma once

#include <optional>
#include <string>

namespace veltrane::platform::win32 {

// The version of the installed evergreen WebView2 runtime, from its client-state registry
// entries (per machine, then per user); none when no runtime is installed.
std::optional<std::string> installed_webview_runtime_version();

// The modal task dialog that tells the user the runtime is missing, with a link to its
// download page that opens with the system's default handler. Returns when the user closes it.
void show_runtime_missing_dialog();

inline constexpr std::string_view runtime_missing_error =
    "runtime error: Could not find the webview runtime, make sure it is installed";

}  // namespace veltrane::platform::win32
