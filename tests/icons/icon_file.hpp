#pragma once

// Reads the committed icon files the way a test needs them: an icon file's directory and
// entries, and a PNG decoded with gdk-pixbuf (a decoder independent of the program's).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::test {

std::vector<std::uint8_t> read_file(const std::string& path);

struct IconEntry {
    std::uint32_t width = 0;  // from the directory, 0 read as 256
    std::uint32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::vector<std::uint8_t> data;
};

// The entries of an icon file in file order; nothing when it is not a well-formed icon file.
std::optional<std::vector<IconEntry>> read_icon_file(const std::vector<std::uint8_t>& file);

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::uint8_t> rgba;  // straight RGBA, top row first
};

std::optional<DecodedPng> decode_png(const std::vector<std::uint8_t>& png);

// The 32-pixel image of icons/icon.ico, decoded.
DecodedPng decoded_icon_image(std::uint32_t side);

}  // namespace veltrane::test
