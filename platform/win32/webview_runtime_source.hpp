#pragma once

#include <expected>
#include <filesystem>

#include "platform/error.hpp"
#include "src/context/app_context.hpp"

namespace veltrane::platform::win32 {

// Acts on the packaging's web-view runtime source while the application is built: a fixed
// runtime folder, resolved against the executable's folder, goes into the environment as
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER; every other form leaves the environment untouched.
std::expected<void, Error> apply_webview_runtime_source(const WebviewRuntimeSource& source,
                                                        const std::filesystem::path& executable);

// The running program's own path.
std::filesystem::path executable_path();

}  // namespace veltrane::platform::win32
