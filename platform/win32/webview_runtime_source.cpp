#include "platform/win32/webview_runtime_source.hpp"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.hpp"

namespace veltrane::platform::win32 {

std::expected<void, Error> apply_webview_runtime_source(const WebviewRuntimeSource& source,
                                                        const std::filesystem::path& executable) {
    const auto* fixed = std::get_if<FixedRuntime>(&source);
    if (!fixed) {
        return {};
    }
    const std::filesystem::path folder = executable.parent_path() / to_wide(fixed->folder);
    if (!SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str())) {
        return std::unexpected(Error{"failed to set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: " +
                                     system_error_text(GetLastError())});
    }
    return {};
}

std::filesystem::path executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace veltrane::platform::win32
