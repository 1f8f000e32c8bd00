#include "src/test_faults.hpp"

#include <memory>
#include <string_view>

#include "platform/test_fault.hpp"
#include "src/context/app_context.hpp"

namespace veltrane {

namespace {

class FailingPlugin final : public platform::Plugin {
  public:
    std::string_view name() const override { return "test-fault"; }
    std::expected<void, platform::Error> initialize(const platform::AppHandle&,
                                                    const nlohmann::json&) override {
        return std::unexpected(platform::Error{"plugin test-fault made to fail by a test"});
    }
};

}  // namespace

void add_test_faults(platform::Builder& builder) {
    if (platform::injected_fault("build"))
        builder.plugin(std::make_unique<FailingPlugin>());
}

std::function<void()> with_test_faults(std::function<void()> context_work) {
    if (platform::injected_fault("context-panic"))
        return [] { build_app_identity("0.1.x"); };
    return context_work;
}

}  // namespace veltrane
