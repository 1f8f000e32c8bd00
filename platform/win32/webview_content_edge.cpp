#include <string>

#include "platform/win32/webview_content.hpp"
#include "platform/win32/webview_runtime.hpp"

namespace veltrane::platform::win32 {

std::expected<void, Error> prepare_webview_content() {
    const auto version = installed_webview_runtime_version();
    if (!version) {
        show_runtime_missing_dialog();
        return std::unexpected(Error{std::string(runtime_missing_error)});
    }
    // Neither the runtime's loader nor its SDK is available to this build.
    return std::unexpected(Error{"runtime error: found the WebView2 Runtime " + *version +
                                 ", but this build of Veltrane cannot embed it"});
}

std::expected<std::unique_ptr<WebviewContent>, Error> create_webview_content(
    HWND, const WebviewWindowAttributes&, const std::optional<std::filesystem::path>&) {
    return std::unexpected(Error{"runtime error: this build of Veltrane cannot embed a web view"});
}

}  // namespace veltrane::platform::win32
