#include "tests/icons/icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace veltrane::test {
namespace {

std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

}  // namespace

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::vector<IconEntry>> read_icon_file(const std::vector<std::uint8_t>& file) {
    constexpr std::size_t directory_size = 6, entry_size = 16;
    if (file.size() < directory_size || little_endian(file, 0, 2) != 0 ||
        little_endian(file, 2, 2) != 1) {
        return std::nullopt;
    }
    const std::size_t count = little_endian(file, 4, 2);
    if (file.size() < directory_size + count * entry_size) {
        return std::nullopt;
    }
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = directory_size + i * entry_size;
        const std::size_t size = little_endian(file, at + 8, 4);
        const std::size_t offset = little_endian(file, at + 12, 4);
        if (offset > file.size() || size > file.size() - offset) {
            return std::nullopt;
        }
        entries.push_back({file[at] == 0 ? 256u : file[at],
                           file[at + 1] == 0 ? 256u : file[at + 1],
                           static_cast<std::uint16_t>(little_endian(file, at + 4, 2)),
                           static_cast<std::uint16_t>(little_endian(file, at + 6, 2)),
                           {file.begin() + offset, file.begin() + offset + size}});
    }
    return entries;
}

std::optional<DecodedPng> decode_png(const std::vector<std::uint8_t>& png) {
    if (png.size() < 26) {
        return std::nullopt;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<DecodedPng> decoded;
    if (pixbuf && gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4) {
        decoded.emplace();
        decoded->width = gdk_pixbuf_get_width(pixbuf);
        decoded->height = gdk_pixbuf_get_height(pixbuf);
        // The header's own bit depth and colour type.
        decoded->bit_depth = png[24];
        decoded->colour_type = png[25];
        const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
        const std::size_t row = decoded->width * 4;
        for (std::size_t y = 0; y < decoded->height; ++y) {
            const guint8* start = pixels + y * gdk_pixbuf_get_rowstride(pixbuf);
            decoded->rgba.insert(decoded->rgba.end(), start, start + row);
        }
    }
    g_object_unref(loader);
    return decoded;
}

DecodedPng decoded_icon_image(std::uint32_t side) {
    const auto entries = read_icon_file(read_file(VELTRANE_SOURCE_DIR "/icons/icon.ico"));
    if (entries) {
        for (const IconEntry& entry : *entries) {
            if (entry.width == side && entry.height == side) {
                if (auto png = decode_png(entry.data)) {
                    return *png;
                }
            }
        }
    }
    throw std::runtime_error("icons/icon.ico has no decodable image of this size");
}

}  // namespace veltrane::test
