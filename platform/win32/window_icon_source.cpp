// The default window icon on Windows: the executable's icon group 32512 at the system's
// large-icon size, read back through GDI. Every handle has an owner, so each is released on
// every path; the icon's owners are declared so that they go in the order colour bitmap, mask
// bitmap, icon.
#include <string>
#include <utility>

#include "platform/win32/window_icon_api.hpp"

namespace veltrane::platform::win32 {
namespace {

constexpr WORD default_icon_group = 32512;
constexpr std::uint32_t not_supported = 0x80070032;        // ERROR_NOT_SUPPORTED as an HRESULT
constexpr std::uint32_t unspecified_failure = 0x80004005;  // E_FAIL

// A bitmap handle from GetIconInfo counts as absent when it is 0 or all ones.
bool is_valid(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

WindowIconError last_error(IconApi& api, const char* call) {
    const DWORD code = api.GetLastError();
    return {static_cast<std::uint32_t>(HRESULT_FROM_WIN32(code)),
            std::string(call) + " failed with error " + std::to_string(code)};
}

// One owner per kind of handle, each releasing its handle with the call that kind needs.
// Movable, so that an owner can pass its handle on; a moved-from owner holds nothing.
template <class Handle>
class Owner {
  public:
    Owner(IconApi& api, Handle handle) : api_(&api), handle_(handle) {}
    Owner(Owner&& other) noexcept
        : api_(other.api_), handle_(std::exchange(other.handle_, Handle{})) {}
    Owner& operator=(Owner&&) = delete;
    Handle get() const { return handle_; }

  protected:
    IconApi* api_;
    Handle handle_;
};

struct IconOwner : Owner<HICON> {
    using Owner::Owner;
    IconOwner(IconOwner&&) = default;
    ~IconOwner() {
        if (handle_ != nullptr) {
            api_->DestroyIcon(handle_);
        }
    }
};

struct BitmapOwner : Owner<HBITMAP> {
    using Owner::Owner;
    BitmapOwner(BitmapOwner&&) = default;
    ~BitmapOwner() {
        if (is_valid(handle_)) {
            api_->DeleteObject(handle_);
        }
    }
};

struct DcOwner : Owner<HDC> {
    using Owner::Owner;
    DcOwner(DcOwner&&) = default;
    ~DcOwner() {
        if (handle_ != nullptr) {
            api_->DeleteDC(handle_);
        }
    }
};

// Reads a bitmap as 32-bit top-down pixels in GDI's blue, green, red, alpha order.
std::expected<IconPixels, WindowIconError> read_pixels(IconApi& api, HBITMAP bitmap,
                                                       std::uint32_t width, std::uint32_t height) {
    IconPixels buffer(std::size_t{width} * height * 4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // negative: rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const DcOwner dc(api, api.CreateCompatibleDC(nullptr));
    const int copied =
        api.GetDIBits(dc.get(), bitmap, 0, height, buffer.data(), &info, DIB_RGB_COLORS);
    if (copied == static_cast<int>(height)) {
        return buffer;
    }
    const DWORD code = api.GetLastError();
    if (code != 0) {
        return std::unexpected(
            WindowIconError{static_cast<std::uint32_t>(HRESULT_FROM_WIN32(code)),
                            "GetDIBits failed with error " + std::to_string(code)});
    }
    return std::unexpected(
        WindowIconError{unspecified_failure, "GetDIBits copied " + std::to_string(copied) + " of " +
                                                 std::to_string(height) + " scan lines"});
}

class IconResource final : public SystemIcon {
  public:
    IconResource(IconApi& api, IconOwner icon, const ICONINFO& parts, std::uint32_t width,
                 std::uint32_t height)
        : api_(api),
          icon_(std::move(icon)),
          mask_(api, parts.hbmMask),
          colour_(api, parts.hbmColor),
          width_(width),
          height_(height) {}

    std::expected<IconPixels, WindowIconError> read_colour() override {
        return read_pixels(api_, colour_.get(), width_, height_);
    }
    std::expected<IconPixels, WindowIconError> read_mask() override {
        return read_pixels(api_, mask_.get(), width_, height_);
    }

  private:
    IconApi& api_;
    // Members are destroyed last to first: colour bitmap, mask bitmap, icon.
    IconOwner icon_;
    BitmapOwner mask_;
    BitmapOwner colour_;
    std::uint32_t width_;
    std::uint32_t height_;
};

class IconResourceSource final : public WindowIconSource {
  public:
    explicit IconResourceSource(IconApi& api) : api_(api) {}

    IconMetrics large_icon_metrics() override {
        return {api_.GetSystemMetrics(SM_CXICON), api_.GetSystemMetrics(SM_CYICON)};
    }

    std::expected<std::unique_ptr<SystemIcon>, WindowIconError> load(
        std::uint32_t width, std::uint32_t height) override {
        HMODULE module = api_.GetModuleHandleW(nullptr);
        if (module == nullptr) {
            return std::unexpected(last_error(api_, "GetModuleHandleW"));
        }
        HANDLE image =
            api_.LoadImageW(module, MAKEINTRESOURCEW(default_icon_group), IMAGE_ICON,
                            static_cast<int>(width), static_cast<int>(height), LR_DEFAULTCOLOR);
        if (!is_valid(image)) {
            return std::unexpected(last_error(api_, "LoadImageW"));
        }
        IconOwner icon(api_, static_cast<HICON>(image));
        ICONINFO parts{};
        if (!api_.GetIconInfo(icon.get(), &parts)) {
            return std::unexpected(last_error(api_, "GetIconInfo"));
        }
        auto resource = std::make_unique<IconResource>(api_, std::move(icon), parts, width, height);
        if (!is_valid(parts.hbmColor)) {
            return std::unexpected(
                WindowIconError{not_supported, "monochrome icons are not supported"});
        }
        return resource;
    }

  private:
    IconApi& api_;
};

}  // namespace

std::unique_ptr<WindowIconSource> make_icon_resource_source(IconApi& api) {
    return std::make_unique<IconResourceSource>(api);
}

}  // namespace veltrane::platform::win32

namespace veltrane::platform {

std::unique_ptr<WindowIconSource> make_window_icon_source() {
    return win32::make_icon_resource_source(win32::system_icon_api());
}

}  // namespace veltrane::platform
