// The portable half of the default window icon: the size rule, the alpha rule, the byte order,
// and the order in which the loader asks its source and releases what it got.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/context/window_icon.hpp"

namespace veltrane {
namespace {

using platform::IconPixels;
using platform::WindowIconError;

TEST(WindowIconSize, MetricOfZeroOrLessBecomes32EachOnItsOwn) {
    struct Case {
        platform::IconMetrics metrics;
        IconSize expected;
    };
    const Case cases[] = {
        {{32, 32}, {32, 32}},
        {{48, 40}, {48, 40}},
        {{0, 0}, {32, 32}},
        {{-1, 64}, {32, 64}},
        {{64, 0}, {64, 32}},
        {{1, -5}, {1, 32}},
        {{-2147483647 - 1, 16}, {32, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon_size_from_metrics(c.metrics), c.expected)
            << c.metrics.width << "x" << c.metrics.height;
    }
}

TEST(WindowIconPixels, AlphaComesFromTheMaskOnlyWhenEveryAlphaIsZero) {
    EXPECT_TRUE(every_alpha_is_zero({}));
    EXPECT_TRUE(every_alpha_is_zero(IconPixels{9, 9, 9, 0, 1, 2, 3, 0}));
    EXPECT_FALSE(every_alpha_is_zero(IconPixels{9, 9, 9, 0, 1, 2, 3, 1}));
    // A byte beyond the last whole pixel is no alpha byte.
    EXPECT_TRUE(every_alpha_is_zero(IconPixels{9, 9, 9, 0, 7, 7, 7}));
}

TEST(WindowIconPixels, BlackMaskPixelIsOpaqueAnyOtherTransparent) {
    struct Case {
        std::string name;
        IconPixels pixels;
        IconPixels mask;
        IconPixels expected;
    };
    const Case cases[] = {
        {"black and white",
         {1, 2, 3, 0, 4, 5, 6, 0},
         {0, 0, 0, 0, 255, 255, 255, 255},
         {1, 2, 3, 255, 4, 5, 6, 0}},
        // Only the first byte of a mask pixel counts.
        {"first byte decides",
         {1, 2, 3, 0, 4, 5, 6, 0},
         {0, 9, 9, 9, 1, 0, 0, 0},
         {1, 2, 3, 255, 4, 5, 6, 0}},
        {"shorter mask", {1, 2, 3, 0, 4, 5, 6, 0}, {0, 0, 0, 0}, {1, 2, 3, 255, 4, 5, 6, 0}},
        {"longer mask", {1, 2, 3, 0}, {255, 255, 255, 255, 0, 0, 0, 0}, {1, 2, 3, 0}},
        {"empty mask", {1, 2, 3, 0}, {}, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        IconPixels pixels = c.pixels;
        apply_mask_alpha(pixels, c.mask);
        EXPECT_EQ(pixels, c.expected) << c.name;
    }
}

TEST(WindowIconPixels, SwapTurnsBgraIntoRgbaOverWholePixels) {
    IconPixels pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    swap_blue_and_red(pixels);
    EXPECT_EQ(pixels, (IconPixels{3, 2, 1, 4, 7, 6, 5, 8, 9, 10}));
}

// A source whose every answer a test sets, and which records what the loader did with it.
struct Script {
    platform::IconMetrics metrics{32, 32};
    std::expected<void, WindowIconError> load;
    std::expected<IconPixels, WindowIconError> colour;
    std::expected<IconPixels, WindowIconError> mask;
    std::vector<std::string> calls;
    int live_icons = 0;
};

class FakeIcon final : public platform::SystemIcon {
  public:
    explicit FakeIcon(Script& script) : script_(script) { ++script_.live_icons; }
    ~FakeIcon() override {
        script_.calls.push_back("release");
        --script_.live_icons;
    }
    std::expected<IconPixels, WindowIconError> read_colour() override {
        script_.calls.push_back("colour");
        return script_.colour;
    }
    std::expected<IconPixels, WindowIconError> read_mask() override {
        script_.calls.push_back("mask");
        return script_.mask;
    }

  private:
    Script& script_;
};

class FakeSource final : public platform::WindowIconSource {
  public:
    explicit FakeSource(Script& script) : script_(script) {}
    platform::IconMetrics large_icon_metrics() override {
        script_.calls.push_back("metrics");
        return script_.metrics;
    }
    std::expected<std::unique_ptr<platform::SystemIcon>, WindowIconError> load(
        std::uint32_t width, std::uint32_t height) override {
        script_.calls.push_back("load " + std::to_string(width) + "x" + std::to_string(height));
        if (!script_.load) {
            return std::unexpected(script_.load.error());
        }
        return std::make_unique<FakeIcon>(script_);
    }

  private:
    Script& script_;
};

const WindowIconError not_found{0x80070715, "not found"};
const WindowIconError short_read{0x80004005, "GetDIBits copied 3 of 32 scan lines"};

TEST(ReadWindowIcon, FollowsTheAlphaRuleAndReleasesOnEveryPath) {
    const IconPixels with_alpha{10, 20, 30, 128, 40, 50, 60, 0};
    const IconPixels without_alpha{10, 20, 30, 0, 40, 50, 60, 0};
    const IconPixels black_white{0, 0, 0, 0, 255, 255, 255, 255};
    struct Case {
        std::string name;
        Script script;
        std::expected<IconPixels, WindowIconError> expected;
        std::vector<std::string> calls;
    };
    const auto scripted = [](platform::IconMetrics metrics,
                             std::expected<void, WindowIconError> load,
                             std::expected<IconPixels, WindowIconError> colour,
                             std::expected<IconPixels, WindowIconError> mask) {
        return Script{metrics, std::move(load), std::move(colour), std::move(mask), {}, 0};
    };
    Case cases[] = {
        {"own alpha kept, mask never read",
         scripted({32, 32}, {}, with_alpha, black_white),
         IconPixels{30, 20, 10, 128, 60, 50, 40, 0},
         {"metrics", "load 32x32", "colour", "release"}},
        {"alpha from the mask",
         scripted({0, -3}, {}, without_alpha, black_white),
         IconPixels{30, 20, 10, 255, 60, 50, 40, 0},
         {"metrics", "load 32x32", "colour", "mask", "release"}},
        {"load fails",
         scripted({32, 32}, std::unexpected(not_found), with_alpha, black_white),
         std::unexpected(not_found),
         {"metrics", "load 32x32"}},
        {"colour read fails",
         scripted({48, 48}, {}, std::unexpected(short_read), black_white),
         std::unexpected(short_read),
         {"metrics", "load 48x48", "colour", "release"}},
        {"mask read fails",
         scripted({32, 32}, {}, without_alpha, std::unexpected(short_read)),
         std::unexpected(short_read),
         {"metrics", "load 32x32", "colour", "mask", "release"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source(c.script);
        const auto icon = read_window_icon(source);
        EXPECT_EQ(c.script.calls, c.calls);
        EXPECT_EQ(c.script.live_icons, 0);
        ASSERT_EQ(icon.has_value(), c.expected.has_value());
        if (icon) {
            EXPECT_EQ(icon->rgba, *c.expected);
            const IconSize size = icon_size_from_metrics(c.script.metrics);
            EXPECT_EQ(icon->width, size.width);
            EXPECT_EQ(icon->height, size.height);
        } else {
            EXPECT_EQ(icon.error().code, c.expected.error().code);
            EXPECT_EQ(icon.error().message, c.expected.error().message);
        }
    }
}

}  // namespace
}  // namespace veltrane
