// The Windows icon loader over a scripted stand-in for its Win32 calls: every call in its order,
// the errors, and every handle released once, in order, on every path.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/window_icon_api.hpp"
#include "src/context/window_icon.hpp"

namespace veltrane {
namespace {

using platform::IconPixels;

const auto module_handle = reinterpret_cast<HMODULE>(0x400000);
const auto icon_handle = reinterpret_cast<HICON>(0x1001);
const auto colour_handle = reinterpret_cast<HBITMAP>(0x2001);
const auto mask_handle = reinterpret_cast<HBITMAP>(0x2002);
const auto all_ones = INVALID_HANDLE_VALUE;

// What one GetDIBits call does: the lines it reports and the pixels it writes.
struct DibRead {
    int copied = 0;
    IconPixels pixels;
};

struct Script {
    int cx = 32, cy = 32;
    HMODULE module = module_handle;
    HANDLE image = icon_handle;
    BOOL icon_info = TRUE;
    HBITMAP colour = colour_handle;
    HBITMAP mask = mask_handle;
    std::vector<DibRead> reads;
    DWORD last_error = 0;
};

class ScriptedApi final : public platform::win32::IconApi {
  public:
    explicit ScriptedApi(Script script) : script_(std::move(script)) {}

    std::vector<std::string> calls;
    std::vector<std::string> faults;
    std::map<HANDLE, std::string> live;  // acquired and not yet released

    int GetSystemMetrics(int index) override {
        calls.push_back(index == SM_CXICON   ? "GetSystemMetrics SM_CXICON"
                        : index == SM_CYICON ? "GetSystemMetrics SM_CYICON"
                                             : "GetSystemMetrics other");
        return index == SM_CXICON ? script_.cx : script_.cy;
    }
    HMODULE GetModuleHandleW(LPCWSTR name) override {
        calls.push_back("GetModuleHandleW");
        expect(name == nullptr, "GetModuleHandleW names a module");
        return script_.module;
    }
    HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy,
                      UINT flags) override {
        calls.push_back("LoadImageW " + std::to_string(cx) + "x" + std::to_string(cy));
        expect(module == script_.module, "LoadImageW without the program's module");
        expect(name == MAKEINTRESOURCEW(32512), "LoadImageW of another resource");
        expect(type == IMAGE_ICON && flags == 0, "LoadImageW type or flags");
        acquire(script_.image, "icon");
        return script_.image;
    }
    BOOL GetIconInfo(HICON icon, ICONINFO* info) override {
        calls.push_back("GetIconInfo");
        expect(icon == script_.image, "GetIconInfo of another icon");
        expect(info->hbmColor == nullptr && info->hbmMask == nullptr, "ICONINFO not zeroed");
        if (script_.icon_info) {
            info->hbmColor = script_.colour;
            info->hbmMask = script_.mask;
            acquire(script_.colour, "colour");
            acquire(script_.mask, "mask");
        }
        return script_.icon_info;
    }
    HDC CreateCompatibleDC(HDC dc) override {
        calls.push_back("CreateCompatibleDC");
        expect(dc == nullptr, "CreateCompatibleDC of a device");
        const auto created = reinterpret_cast<HDC>(0x3000 + ++dc_count_);
        acquire(created, "dc");
        return created;
    }
    int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                  UINT usage) override {
        calls.push_back("GetDIBits " + name_of(bitmap));
        expect(live.contains(dc), "GetDIBits without a live DC");
        const BITMAPINFOHEADER& header = info->bmiHeader;
        expect(header.biSize == 40 && header.biWidth == side(script_.cx) &&
                   header.biHeight == -side(script_.cy) && header.biPlanes == 1 &&
                   header.biBitCount == 32 && header.biCompression == BI_RGB &&
                   header.biSizeImage == 0 && header.biXPelsPerMeter == 0 &&
                   header.biYPelsPerMeter == 0 && header.biClrUsed == 0 &&
                   header.biClrImportant == 0,
               "BITMAPINFOHEADER");
        expect(
            start == 0 && static_cast<LONG>(lines) == side(script_.cy) && usage == DIB_RGB_COLORS,
            "GetDIBits lines or usage");
        if (reads_done_ == script_.reads.size()) {
            faults.push_back("unscripted GetDIBits");
            return 0;
        }
        const DibRead& read = script_.reads[reads_done_++];
        std::copy(read.pixels.begin(), read.pixels.end(), static_cast<std::uint8_t*>(bits));
        return read.copied;
    }
    BOOL DeleteDC(HDC dc) override { return release(dc, "DeleteDC"); }
    BOOL DeleteObject(HGDIOBJ object) override { return release(object, "DeleteObject"); }
    BOOL DestroyIcon(HICON icon) override { return release(icon, "DestroyIcon"); }
    DWORD GetLastError() override {
        calls.push_back("GetLastError");
        return script_.last_error;
    }

  private:
    // The size the loader must ask for: a metric of 0 or less is 32.
    static LONG side(int metric) { return metric > 0 ? metric : 32; }

    void expect(bool condition, const char* fault) {
        if (!condition) {
            faults.push_back(fault);
        }
    }
    void acquire(HANDLE handle, const std::string& name) {
        if (handle != nullptr && handle != all_ones) {
            live[handle] = name;
        }
    }
    std::string name_of(HANDLE handle) const {
        if (auto found = live.find(handle); found != live.end()) {
            return found->second;
        }
        return handle == nullptr ? "null" : handle == all_ones ? "all-ones" : "unknown";
    }
    BOOL release(HANDLE handle, const std::string& call) {
        const std::string name = name_of(handle);
        calls.push_back(call + " " + name);
        if (live.erase(handle) == 0) {
            faults.push_back(call + " of a handle not held: " + name);
            return FALSE;
        }
        return TRUE;
    }

    Script script_;
    std::size_t reads_done_ = 0;
    int dc_count_ = 0;
};

// The calls of one successful or failed pixel read.
std::vector<std::string> read(const std::string& bitmap, bool fails = false) {
    if (fails) {
        return {"CreateCompatibleDC", "GetDIBits " + bitmap, "GetLastError", "DeleteDC dc"};
    }
    return {"CreateCompatibleDC", "GetDIBits " + bitmap, "DeleteDC dc"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

IconPixels pixels_2x1(std::uint8_t alpha0, std::uint8_t alpha1) {
    return {10, 20, 30, alpha0, 40, 50, 60, alpha1};
}

TEST(Win32WindowIcon, EveryPathCallsInOrderAndReleasesWhatItHolds) {
    const std::vector<std::string> start = {"GetSystemMetrics SM_CXICON",
                                            "GetSystemMetrics SM_CYICON", "GetModuleHandleW"};
    const std::vector<std::string> loaded =
        start + std::vector<std::string>{"LoadImageW 2x1", "GetIconInfo"};
    const std::vector<std::string> release_all = {"DeleteObject colour", "DeleteObject mask",
                                                  "DestroyIcon icon"};
    const IconPixels black_white{0, 0, 0, 0, 255, 255, 255, 255};

    struct Case {
        std::string name;
        Script script;
        std::expected<IconPixels, platform::WindowIconError> expected;
        std::vector<std::string> calls;
    };
    const auto two_by_one = [](Script script) {
        script.cx = 2;
        script.cy = 1;
        return script;
    };
    const Case cases[] = {
        {"own alpha kept", two_by_one({.reads = {{1, pixels_2x1(200, 0)}}}),
         IconPixels{30, 20, 10, 200, 60, 50, 40, 0}, loaded + read("colour") + release_all},
        {"alpha from the mask", two_by_one({.reads = {{1, pixels_2x1(0, 0)}, {1, black_white}}}),
         IconPixels{30, 20, 10, 255, 60, 50, 40, 0},
         loaded + read("colour") + read("mask") + release_all},
        {"metrics of 0 and less are 32",
         {.cx = 0, .cy = -1, .reads = {{32, IconPixels(4096, 255)}}},
         IconPixels(4096, 255),
         start + std::vector<std::string>{"LoadImageW 32x32", "GetIconInfo"} + read("colour") +
             release_all},
        {"no module", two_by_one({.module = nullptr, .last_error = 126}),
         std::unexpected(platform::WindowIconError{0x8007007E, ""}),
         start + std::vector<std::string>{"GetLastError"}},
        {"no icon group", two_by_one({.image = nullptr, .last_error = 1813}),
         std::unexpected(platform::WindowIconError{0x80070715, ""}),
         start + std::vector<std::string>{"LoadImageW 2x1", "GetLastError"}},
        {"all-ones icon", two_by_one({.image = all_ones, .last_error = 1814}),
         std::unexpected(platform::WindowIconError{0x80070716, ""}),
         start + std::vector<std::string>{"LoadImageW 2x1", "GetLastError"}},
        {"no icon parts", two_by_one({.icon_info = FALSE, .last_error = 87}),
         std::unexpected(platform::WindowIconError{0x80070057, ""}),
         loaded + std::vector<std::string>{"GetLastError", "DestroyIcon icon"}},
        {"monochrome", two_by_one({.colour = nullptr}),
         std::unexpected(
             platform::WindowIconError{0x80070032, "monochrome icons are not supported"}),
         loaded + std::vector<std::string>{"DeleteObject mask", "DestroyIcon icon"}},
        {"monochrome with all-ones handles",
         two_by_one(
             {.colour = static_cast<HBITMAP>(all_ones), .mask = static_cast<HBITMAP>(all_ones)}),
         std::unexpected(
             platform::WindowIconError{0x80070032, "monochrome icons are not supported"}),
         loaded + std::vector<std::string>{"DestroyIcon icon"}},
        {"colour read short",
         {.reads = {{3, {}}}},
         std::unexpected(
             platform::WindowIconError{0x80004005, "GetDIBits copied 3 of 32 scan lines"}),
         start + std::vector<std::string>{"LoadImageW 32x32", "GetIconInfo"} +
             read("colour", true) + release_all},
        {"colour read with a system error", two_by_one({.reads = {{0, {}}}, .last_error = 8}),
         std::unexpected(platform::WindowIconError{0x80070008, ""}),
         loaded + read("colour", true) + release_all},
        {"mask read short", two_by_one({.reads = {{1, pixels_2x1(0, 0)}, {0, {}}}}),
         std::unexpected(
             platform::WindowIconError{0x80004005, "GetDIBits copied 0 of 1 scan lines"}),
         loaded + read("colour") + read("mask", true) + release_all},
        {"no mask to read",
         two_by_one({.mask = nullptr, .reads = {{1, pixels_2x1(0, 0)}, {0, {}}}}),
         std::unexpected(
             platform::WindowIconError{0x80004005, "GetDIBits copied 0 of 1 scan lines"}),
         loaded + read("colour") + read("null", true) +
             std::vector<std::string>{"DeleteObject colour", "DestroyIcon icon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedApi api(c.script);
        auto source = platform::win32::make_icon_resource_source(api);
        const auto icon = read_window_icon(*source);
        EXPECT_EQ(api.calls, c.calls);
        EXPECT_EQ(api.faults, std::vector<std::string>{});
        EXPECT_TRUE(api.live.empty()) << api.live.size() << " handles leaked";
        ASSERT_EQ(icon.has_value(), c.expected.has_value());
        if (icon) {
            EXPECT_EQ(icon->rgba, *c.expected);
        } else {
            EXPECT_EQ(icon.error().code, c.expected.error().code);
            if (!c.expected.error().message.empty()) {
                EXPECT_EQ(icon.error().message, c.expected.error().message);
            }
        }
    }
}

}  // namespace
}  // namespace veltrane
