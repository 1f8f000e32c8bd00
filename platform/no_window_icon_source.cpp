// Backends without an icon of the program's own (the fuzzing build) load none.
#include "platform/window_icon_source.hpp"

namespace veltrane::platform {
namespace {

class NoWindowIconSource final : public WindowIconSource {
  public:
    IconMetrics large_icon_metrics() override { return {}; }
    std::expected<std::unique_ptr<SystemIcon>, WindowIconError> load(std::uint32_t,
                                                                     std::uint32_t) override {
        // ERROR_NOT_SUPPORTED as an HRESULT.
        return std::unexpected(WindowIconError{0x80070032, "this build carries no icon"});
    }
};

}  // namespace

std::unique_ptr<WindowIconSource> make_window_icon_source() {
    return std::make_unique<NoWindowIconSource>();
}

}  // namespace veltrane::platform
