#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/win32/icon_handle.hpp"

namespace veltrane::platform::win32 {
namespace {

TEST(SystemIcon, CarriesTheRgbaPixelsWithTheirAlpha) {
    const DefaultWindowIcon icon{.rgba = {255, 0, 0, 255, 0, 0, 255, 128}, .width = 2, .height = 1};
    HICON handle = create_icon(icon);
    ASSERT_NE(handle, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    BITMAPINFO format{};
    format.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                        .biWidth = 2,
                        .biHeight = -1,
                        .biPlanes = 1,
                        .biBitCount = 32,
                        .biCompression = BI_RGB};
    std::vector<std::uint8_t> bgra(8);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 1, bgra.data(), &format, DIB_RGB_COLORS), 1);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(bgra, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 128}));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(handle);
}

TEST(SystemIcon, PixelsThatDoNotFitTheSizeMakeNone) {
    EXPECT_EQ(create_icon(DefaultWindowIcon{.rgba = {1, 2, 3}, .width = 1, .height = 1}), nullptr);
    EXPECT_EQ(create_icon(DefaultWindowIcon{}), nullptr);
}

}  // namespace
}  // namespace veltrane::platform::win32
