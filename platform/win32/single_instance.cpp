#include "platform/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/app.hpp"
#include "platform/win32/single_instance_guard.hpp"
#include "platform/win32/wide_text.hpp"
#include "src/context/app_context.hpp"
#include "src/second_launch_message.hpp"

namespace veltrane::platform::single_instance {

namespace {

#ifdef VELTRANE_TEST_HOOKS
// Test builds append each accepted later launch, as one JSON line, to the file that
// VELTRANE_TEST_SECOND_LAUNCH_LOG names, so that process tests can see what arrived.
void log_second_launch(const SecondLaunchMessage& message) {
    const char* path = std::getenv("VELTRANE_TEST_SECOND_LAUNCH_LOG");
    if (!path) {
        return;
    }
    const std::string line = nlohmann::json{{"working_directory", message.working_directory},
                                            {"arguments", message.arguments}}
                                 .dump() +
                             "\n";
    if (std::FILE* log = _wfopen(win32::to_wide(path).c_str(), L"ab")) {
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
}
#endif

class GuardPlugin : public Plugin {
  public:
    explicit GuardPlugin(Callback callback) : callback_(std::move(callback)) {}

    std::string_view name() const override { return "single-instance"; }

    std::expected<void, Error> initialize(const AppHandle& app, const nlohmann::json&) override {
        app_ = app;
        auto guard = win32::SingleInstanceGuard::acquire(
            win32::to_wide(app.context().configuration.app_identifier),
            [this](std::uint64_t type, std::span<const std::uint8_t> payload) {
                receive(type, payload);
            });
        if (!guard) {
            return std::unexpected(guard.error());
        }
        guard_ = std::move(*guard);
        if (guard_->role() == win32::SingleInstanceGuard::Role::Independent) {
            callback_ = nullptr;
        }
        return {};
    }

    void on_exit(const AppHandle&) override {
        if (guard_) {
            guard_->release();
        }
    }

  private:
    void receive(std::uint64_t type, std::span<const std::uint8_t> payload) {
        auto message = decode_second_launch_payload(type, payload);
#ifdef VELTRANE_TEST_HOOKS
        if (message) {
            log_second_launch(*message);
        }
#endif
        if (message && callback_ && app_) {
            callback_(*app_, std::move(message->arguments), std::move(message->working_directory));
        }
    }

    Callback callback_;
    std::optional<AppHandle> app_;
    std::unique_ptr<win32::SingleInstanceGuard> guard_;
};

}  // namespace

std::unique_ptr<Plugin> init(Callback callback) {
    return std::make_unique<GuardPlugin>(std::move(callback));
}

}  // namespace veltrane::platform::single_instance
