#include "src/test_faults.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>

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
    const char* build = std::getenv("VELTRANE_TEST_BUILD");
    if (build && std::string_view(build) == "fail")
        builder.plugin(std::make_unique<FailingPlugin>());
}

}  // namespace veltrane
