// The link opener: addresses go to the desktop's default handler for their scheme (GIO's
// lookup of the x-scheme-handler types), which runs detached from this process.
#include "platform/opener.hpp"

#include <string>

#include <gio/gio.h>

#include "platform/opener_click_script.hpp"

namespace veltrane::platform::opener {

namespace {

class GioOpener final : public Opener {
  public:
    std::expected<void, Error> initialize(const AppHandle&, const nlohmann::json&) override {
        return {};
    }

    std::vector<std::string> page_scripts() const override { return {std::string(click_script)}; }

    std::expected<void, Error> open_url(std::string_view url,
                                        std::optional<std::string_view> with) override {
        if (with) {
            return std::unexpected(
                Error{"opening with a named application is not supported on this platform"});
        }
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) {
            Error failure{"failed to open " + std::string(url) + ": " + error->message};
            g_error_free(error);
            return std::unexpected(std::move(failure));
        }
        return {};
    }
};

}  // namespace

std::unique_ptr<Opener> init() {
    return std::make_unique<GioOpener>();
}

}  // namespace veltrane::platform::opener
