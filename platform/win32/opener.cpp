/*
 * Opens addresses through the shell and supplies the Windows opener plugin. ShellOpener needs no
 * setup, adds the shared click script to pages, and passes each open_url to open_address.
 */
#include "platform/opener.hpp"

#include <windows.h>

#include <shellapi.h>

#include "platform/opener_click_script.hpp"
#include "platform/win32/open_address.hpp"
#include "platform/win32/wide_text.hpp"

namespace veltrane::platform::win32 {

std::expected<void, Error> open_address(std::string_view address,
                                        std::optional<std::string_view> with) {
    const std::wstring wide_address = to_wide(address);
    // Empty when no application is named, in which case it is not used.
    const std::wstring application = with ? to_wide(*with) : std::wstring();
    // With an application named, the address is its argument; otherwise the system's default
    // handler for the address's scheme takes it.
    const auto result =
        reinterpret_cast<INT_PTR>(with ? ShellExecuteW(nullptr, L"open", application.c_str(),
                                                       wide_address.c_str(), nullptr, SW_SHOWNORMAL)
                                       : ShellExecuteW(nullptr, L"open", wide_address.c_str(),
                                                       nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success; anything else is an error code, which is
    // turned into text for the error.
    if (result > 32) {
        return {};
    }
    return std::unexpected(Error{"failed to open " + std::string(address) + ": " +
                                 system_error_text(static_cast<unsigned long>(result))});
}

}  // namespace veltrane::platform::win32

namespace veltrane::platform::opener {

namespace {

class ShellOpener : public Opener {
  public:
    // Ignores the handle and the configuration, and always succeeds.
    std::expected<void, Error> initialize(const AppHandle&, const nlohmann::json&) override {
        return {};
    }

    std::vector<std::string> page_scripts() const override { return {std::string(click_script)}; }

    std::expected<void, Error> open_url(std::string_view url,
                                        std::optional<std::string_view> with) override {
        return win32::open_address(url, with);
    }
};

}  // namespace

// Each call makes a new, independent opener.
std::unique_ptr<Opener> init() {
    return std::make_unique<ShellOpener>();
}

}  // namespace veltrane::platform::opener
