/*
 * Makes an HICON from RGBA pixels. It checks the buffer size, fills a top-down 32-bit DIB section
 * with the pixels reordered to BGRA, pairs it with a monochrome mask and creates the icon. Both
 * bitmaps are deleted afterwards, as CreateIconIndirect copies them.
 */
#include "platform/win32/icon_handle.hpp"

namespace veltrane::platform::win32 {

HICON create_icon(const DefaultWindowIcon& icon) {
    // A 16×16 icon needs exactly 1024 bytes. The expected size is computed in std::size_t, and
    // zero sizes or any mismatch give null.
    if (icon.width == 0 || icon.height == 0 ||
        icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
        return nullptr;
    }
    // A top-down 32-bit colour bitmap with its alpha; the mask is then ignored.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(icon.width);
    // A negative height makes the bitmap top-down, so the first RGBA row is the top row.
    header.bV5Height = -static_cast<LONG>(icon.height);
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(bits);
    // With these masks each pixel is laid out in memory as blue, green, red, alpha, so red and
    // blue swap places.
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        pixels[i] = icon.rgba[i + 2];
        pixels[i + 1] = icon.rgba[i + 1];
        pixels[i + 2] = icon.rgba[i];
        pixels[i + 3] = icon.rgba[i + 3];
    }
    HBITMAP mask =
        CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr);
    ICONINFO info{.fIcon = TRUE, .hbmMask = mask, .hbmColor = colour};
    HICON handle = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return handle;
}

}  // namespace veltrane::platform::win32
