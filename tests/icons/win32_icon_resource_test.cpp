// The Windows executable's own resources, read through the system: the icon group that the
// window icon comes from, the version block and the manifest. The program checked is the one
// VELTRANE_RESOURCE_EXE names, or this test program, which links the same resources.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "src/context/window_icon.hpp"

namespace veltrane {
namespace {

using Microsoft::WRL::ComPtr;

constexpr WORD english_us = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
// The resource types by number, whatever the build's character set.
const LPCWSTR icon_type = MAKEINTRESOURCEW(3);         // RT_ICON
const LPCWSTR icon_group_type = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON
const LPCWSTR manifest_type = MAKEINTRESOURCEW(24);    // RT_MANIFEST

std::wstring checked_program() {
    if (const char* path = std::getenv("VELTRANE_RESOURCE_EXE"); path && *path) {
        const std::string text = std::string("Z:") + path;
        return {text.begin(), text.end()};
    }
    wchar_t own[MAX_PATH];
    return {own, GetModuleFileNameW(nullptr, own, MAX_PATH)};
}

class ProgramResources {
  public:
    ProgramResources()
        : path_(checked_program()),
          module_(LoadLibraryExW(path_.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramResources() {
        if (module_) {
            FreeLibrary(module_);
        }
    }
    bool loaded() const { return module_ != nullptr; }
    const std::wstring& path() const { return path_; }

    // The bytes of one resource in English (United States), or nothing.
    std::optional<std::vector<std::uint8_t>> find(LPCWSTR type, WORD id) const {
        HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), english_us);
        if (!found) {
            return std::nullopt;
        }
        const auto* data =
            static_cast<const std::uint8_t*>(LockResource(LoadResource(module_, found)));
        return std::vector<std::uint8_t>(data, data + SizeofResource(module_, found));
    }

  private:
    std::wstring path_;
    HMODULE module_;
};

std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

std::uint32_t big_endian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

struct GroupEntry {
    std::uint32_t side;
    WORD bit_count;
    std::vector<std::uint8_t> image;
};

// The entries of icon group 32512 with the RT_ICON image each names.
std::vector<GroupEntry> icon_group(const ProgramResources& resources) {
    std::vector<GroupEntry> entries;
    const auto group = resources.find(icon_group_type, 32512);
    if (!group || group->size() < 6 || little_endian(*group, 2, 2) != 1) {
        return entries;
    }
    const std::size_t count = little_endian(*group, 4, 2);
    for (std::size_t i = 0; i < count && 6 + (i + 1) * 14 <= group->size(); ++i) {
        const std::size_t at = 6 + i * 14;  // GRPICONDIRENTRY
        const WORD id = little_endian(*group, at + 12, 2);
        entries.push_back({(*group)[at] == 0 ? 256u : std::uint32_t{(*group)[at]},
                           static_cast<WORD>(little_endian(*group, at + 6, 2)),
                           resources.find(icon_type, id).value_or(std::vector<std::uint8_t>{})});
    }
    return entries;
}

// Straight RGBA pixels of a PNG, decoded by the Windows Imaging Component.
std::vector<std::uint8_t> decode_png(const std::vector<std::uint8_t>& png, UINT side) {
    std::vector<std::uint8_t> rgba(side * side * 4);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    const bool decoded =
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), png.size())) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                   WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA,
                                        WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->CopyPixels(nullptr, side * 4, rgba.size(), rgba.data()));
    return decoded ? rgba : std::vector<std::uint8_t>{};
}

class Win32Resources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ProgramResources resources;
};

TEST_F(Win32Resources, IconGroupHoldsSixPngImagesInEnglishUs) {
    ASSERT_TRUE(resources.loaded());
    const auto entries = icon_group(resources);
    const std::uint32_t sides[] = {16, 24, 32, 48, 64, 256};
    ASSERT_EQ(entries.size(), std::size(sides));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GroupEntry& entry = entries[i];
        SCOPED_TRACE(sides[i]);
        EXPECT_EQ(entry.side, sides[i]);
        EXPECT_EQ(entry.bit_count, 32);
        ASSERT_GE(entry.image.size(), 26u);
        EXPECT_EQ(std::string(entry.image.begin() + 1, entry.image.begin() + 4), "PNG");
        EXPECT_EQ(big_endian32(entry.image, 16), sides[i]);  // IHDR width
        EXPECT_EQ(big_endian32(entry.image, 20), sides[i]);  // IHDR height
        EXPECT_EQ(entry.image[24], 8);                       // bits per sample
        EXPECT_EQ(entry.image[25], 6);                       // RGBA
    }
}

TEST_F(Win32Resources, VersionBlockNamesTheProductAndItsVersion) {
    DWORD ignored = 0;
    std::vector<std::uint8_t> block(GetFileVersionInfoSizeW(resources.path().c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(resources.path().c_str(), 0, block.size(), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);  // .1.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);

    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"ProductName", L"Veltrane"},
        {L"FileDescription", L"Veltrane desktop app: a native window onto the cloud app"},
        {L"FileVersion", L"0.1.1"},
        {L"ProductVersion", L"0.1.1"},
    };
    for (const Case& c : cases) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + c.name;
        wchar_t* value = nullptr;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_TRUE(std::wstring(value) == c.value) << std::string(query.begin(), query.end());
    }
}

TEST_F(Win32Resources, ManifestRequestsCommonControlsSix) {
    const auto manifest = resources.find(manifest_type, 1);
    ASSERT_TRUE(manifest);
    const std::string text(manifest->begin(), manifest->end());
    const auto identity = text.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(identity, std::string::npos);
    const auto end = text.find("/>", identity);
    const auto version = text.find("version=\"6.0.0.0\"", text.rfind('<', identity));
    EXPECT_LT(version, end);
}

TEST_F(Win32Resources, WindowIconIsThe32PixelImageExactly) {
    // The icon loader reads this program's own resources.
    if (std::getenv("VELTRANE_RESOURCE_EXE")) {
        GTEST_SKIP() << "checks another program's resources";
    }
    const auto icon = load_default_window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    ASSERT_EQ(icon->rgba.size(), 4096u);
    const auto entries = icon_group(resources);
    ASSERT_GE(entries.size(), 3u);
    ASSERT_EQ(entries[2].side, 32u);
    const auto expected = decode_png(entries[2].image, 32);
    ASSERT_EQ(expected.size(), 4096u);
    EXPECT_TRUE(icon->rgba == expected);
}

}  // namespace
}  // namespace veltrane
