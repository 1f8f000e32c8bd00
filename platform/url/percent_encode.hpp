#pragma once

// The percent-encode sets of the URL Standard, as byte tables. The input is valid UTF-8 by
// the time it is encoded, so encoding byte by byte equals encoding each code point's UTF-8
// bytes; every byte of a non-ASCII code point is in every set.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::url::detail {

using EncodeSet = std::array<bool, 256>;

consteval EncodeSet make_set(std::string_view extra) {
    EncodeSet set{};
    for (int c = 0; c < 256; ++c)
        set[c] = c < 0x20 || c > 0x7E;
    for (char c : extra)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

inline constexpr EncodeSet c0_control_set = make_set("");
inline constexpr EncodeSet fragment_set = make_set(" \"<>`");
inline constexpr EncodeSet query_set = make_set(" \"#<>");
inline constexpr EncodeSet special_query_set = make_set(" \"#<>'");
inline constexpr EncodeSet path_set = make_set(" \"#<>?^`{}");
inline constexpr EncodeSet userinfo_set = make_set(" \"#<>?^`{}/:;=@[\\]|");

inline constexpr char upper_hex[] = "0123456789ABCDEF";

inline void append_percent_encoded_byte(std::string& out, unsigned char byte) {
    const char escaped[3] = {'%', upper_hex[byte >> 4], upper_hex[byte & 0xF]};
    out.append(escaped, 3);
}

// Appends text, percent-encoding the bytes in set; copies runs of plain bytes at once.
inline void append_encoded(std::string& out, std::string_view text, const EncodeSet& set) {
    const char* run = text.data();
    const char* end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (set[byte]) {
            out.append(run, p);
            append_percent_encoded_byte(out, byte);
            run = p + 1;
        }
    }
    out.append(run, end);
}

inline int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes text to bytes; a "%" not followed by two hex digits stays as it is.
inline std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace veltrane::url::detail
