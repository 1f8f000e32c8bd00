#include "platform/win32/webview_runtime.hpp"

#include <windows.h>

#include "platform/win32/wide_text.hpp"

namespace veltrane::platform::win32 {

namespace {

// The runtime's client key under EdgeUpdate; its "pv" value is the installed version.
constexpr wchar_t client_key[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::optional<std::string> read_version(HKEY root, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, client_key, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t value[128] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    const LSTATUS status = RegGetValueW(key, nullptr, L"pv", RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const std::wstring version(value);
    // An uninstalled runtime may leave its key behind with an empty or zero version.
    if (version.empty() || version == L"0.0.0.0") {
        return std::nullopt;
    }
    return to_utf8(version);
}

}  // namespace

std::optional<std::string> installed_webview_runtime_version() {
    // Per machine the runtime registers in the 32-bit view (WOW6432Node on 64-bit systems).
    if (auto version = read_version(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY)) {
        return version;
    }
    return read_version(HKEY_CURRENT_USER, 0);
}

}  // namespace veltrane::platform::win32
