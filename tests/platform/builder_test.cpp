#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/app.hpp"
#include "platform/invoke_key.hpp"

namespace veltrane::platform {
namespace {

class NamedPlugin : public Plugin {
  public:
    NamedPlugin(std::string name, int tag) : name_(std::move(name)), tag_(tag) {}
    std::string_view name() const override { return name_; }
    std::expected<void, Error> initialize(const AppHandle&, const nlohmann::json&) override {
        return {};
    }
    int tag() const { return tag_; }

  private:
    std::string name_;
    int tag_;
};

std::vector<std::string> names_of(const Builder& builder) {
    std::vector<std::string> names;
    for (const auto& plugin : builder.parts().plugins)
        names.emplace_back(plugin->name());
    return names;
}

TEST(Builder, KeepsPluginsInRegistrationOrder) {
    Builder builder;
    builder.plugin(std::make_unique<NamedPlugin>("opener", 1))
        .plugin(std::make_unique<NamedPlugin>("single-instance", 2));
    EXPECT_EQ(names_of(builder), (std::vector<std::string>{"opener", "single-instance"}));
}

TEST(Builder, RegisteringANameAgainReplacesTheOldPluginAndMovesItLast) {
    Builder builder;
    builder.plugin(std::make_unique<NamedPlugin>("opener", 1))
        .plugin(std::make_unique<NamedPlugin>("single-instance", 2))
        .plugin(std::make_unique<NamedPlugin>("opener", 3));
    ASSERT_EQ(names_of(builder), (std::vector<std::string>{"single-instance", "opener"}));
    EXPECT_EQ(static_cast<const NamedPlugin&>(*builder.parts().plugins[1]).tag(), 3);
}

TEST(Builder, DefaultsHandleNoCommandAndSetUpNothing) {
    Builder builder;
    EXPECT_TRUE(builder.parts().plugins.empty());
    auto answer = builder.parts().command_handler("greet", nlohmann::json::object());
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().description, "command greet not found");
    ASSERT_TRUE(builder.parts().setup);
}

TEST(InvokeKey, IsTwentyCharactersAndFreshForEachBuilder) {
    std::set<std::string> keys;
    for (int i = 0; i < 50; ++i) {
        Builder builder;
        EXPECT_EQ(builder.parts().invoke_key.size(), 20u);
        keys.insert(builder.parts().invoke_key);
    }
    EXPECT_EQ(keys.size(), 50u);
}

TEST(InvokeKey, EncodesWithZ85) {
    // The reference vector of the Z85 specification, repeated to fill 16 bytes.
    const std::array<std::uint8_t, 16> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                             0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorldHelloWorld");
}

}  // namespace
}  // namespace veltrane::platform
