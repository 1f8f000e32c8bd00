// The Linux source of the default window icon: the 32-pixel image of the embedded icon group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/window_icon_group.hpp"
#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"
#include "src/context/window_icon.hpp"
#include "tests/icons/icon_file.hpp"

namespace veltrane {
namespace {

TEST(GtkWindowIcon, IsThe32PixelImageOfTheIconGroupExactly) {
    const auto icon = load_default_window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    ASSERT_EQ(icon->rgba.size(), 4096u);
    const test::DecodedPng expected = test::decoded_icon_image(32);
    EXPECT_EQ(icon->rgba, expected.rgba);
    // The image has both opaque and transparent pixels, so the comparison covers alpha.
    std::size_t transparent = 0, opaque = 0;
    for (std::size_t i = 3; i < icon->rgba.size(); i += 4) {
        transparent += icon->rgba[i] == 0;
        opaque += icon->rgba[i] == 255;
    }
    EXPECT_GT(transparent, 0u);
    EXPECT_GT(opaque, 0u);
}

TEST(GtkWindowIcon, ContextCarriesTheLoadedIcon) {
    const AppContext context = build_app_context(embedded_asset_table());
    EXPECT_EQ(context.window_icon, load_default_window_icon());
    EXPECT_TRUE(context.window_icon.has_value());
}

TEST(GtkWindowIcon, MissingOrBrokenImageGivesNoIcon) {
    const auto embedded = platform::embedded_icon_group();
    const auto png32 = std::ranges::find_if(
        embedded, [](const platform::IconGroupImage& image) { return image.width == 32; });
    ASSERT_NE(png32, embedded.end());
    const std::vector<std::uint8_t> whole(png32->png.begin(), png32->png.end());
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<std::uint8_t> garbled = whole;
    for (std::size_t i = 40; i < garbled.size(); i += 7) {
        garbled[i] ^= 0x5a;
    }
    const std::vector<std::uint8_t> not_png{'B', 'M', 0, 0, 0, 0};
    const test::DecodedPng png16 = test::decoded_icon_image(16);
    const auto* other_size = &embedded.front();  // the 16-pixel PNG
    ASSERT_EQ(png16.width, other_size->width);

    struct Case {
        std::string name;
        std::vector<platform::IconGroupImage> group;
    };
    const Case cases[] = {
        {"no images", {}},
        {"no image of 32 pixels", {*other_size}},
        {"empty image", {{32, 32, {}}}},
        {"not a PNG", {{32, 32, not_png}}},
        {"truncated PNG", {{32, 32, truncated}}},
        {"garbled PNG", {{32, 32, garbled}}},
        {"entry's size differs from the image's", {{32, 32, other_size->png}}},
    };
    for (const Case& c : cases) {
        auto source = platform::make_icon_group_source(c.group);
        const auto icon = read_window_icon(*source);
        EXPECT_FALSE(icon) << c.name;
    }
}

}  // namespace
}  // namespace veltrane
