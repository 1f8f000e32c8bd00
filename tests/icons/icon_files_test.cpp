// The committed icon files: what the build embeds and what packaging takes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/icons/icon_file.hpp"

namespace veltrane::test {
namespace {

const std::string icons_dir = VELTRANE_SOURCE_DIR "/icons/";

TEST(IconFiles, IconGroupHoldsSixPngImagesOfTheSixSizes) {
    const auto entries = read_icon_file(read_file(icons_dir + "icon.ico"));
    ASSERT_TRUE(entries);
    const std::uint32_t sides[] = {16, 24, 32, 48, 64, 256};
    ASSERT_EQ(entries->size(), std::size(sides));
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const IconEntry& entry = (*entries)[i];
        SCOPED_TRACE(sides[i]);
        EXPECT_EQ(entry.width, sides[i]);
        EXPECT_EQ(entry.height, sides[i]);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bit_count, 32);
        // PNG-compressed, not a bitmap: the data itself is a PNG of the entry's size.
        const auto png = decode_png(entry.data);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, sides[i]);
        EXPECT_EQ(png->height, sides[i]);
        EXPECT_EQ(png->bit_depth, 8);
        EXPECT_EQ(png->colour_type, 6);  // RGBA
    }
}

TEST(IconFiles, PackagingImagesHaveTheirNamedSizes) {
    struct Case {
        const char* file;
        std::uint32_t side;
    };
    for (const Case& c : {Case{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}}) {
        SCOPED_TRACE(c.file);
        const auto png = decode_png(read_file(icons_dir + c.file));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, c.side);
        EXPECT_EQ(png->height, c.side);
        EXPECT_EQ(png->colour_type, 6);
    }
}

TEST(IconFiles, AppleIconFileHoldsEveryRenderedSize) {
    const auto icns = read_file(icons_dir + "icon.icns");
    const auto big_endian = [&](std::size_t at) {
        return std::uint32_t{icns[at]} << 24 | icns[at + 1] << 16 | icns[at + 2] << 8 |
               icns[at + 3];
    };
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(big_endian(4), icns.size());
    // The elements follow one another to the end of the file, each with its type and length.
    std::set<std::string> types;
    std::size_t at = 8;
    while (at + 8 <= icns.size() && big_endian(at + 4) >= 8) {
        types.emplace(icns.begin() + at, icns.begin() + at + 4);
        at += big_endian(at + 4);
    }
    EXPECT_EQ(at, icns.size());
    // 16, 32, 48, 128, 256 and 512 pixels.
    for (const char* type : {"is32", "il32", "ih32", "it32", "ic08", "ic09"}) {
        EXPECT_TRUE(types.contains(type)) << type;
    }
}

}  // namespace
}  // namespace veltrane::test
