#include "platform/url/input.hpp"

#include <cstdint>
#include <cstring>

namespace veltrane::url::detail {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_tab_or_newline(unsigned char byte) {
    return byte == '\t' || byte == '\n' || byte == '\r';
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are
// ill-formed; *consumed is set to how many bytes an ill-formed start replaces with one
// U+FFFD (the maximal subpart, as in the Encoding Standard's UTF-8 decoder).
std::size_t sequence_length(std::string_view text, std::size_t i, std::size_t* consumed) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t needed = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;
    } else {
        *consumed = 1;
        return 0;
    }
    std::size_t seen = 0;
    while (seen < needed) {
        const std::size_t at = i + 1 + seen;
        const auto byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
        if (at >= text.size() || byte < lower || byte > upper) {
            *consumed = 1 + seen;
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
        ++seen;
    }
    return needed + 1;
}

// False when any of the eight bytes may be non-ASCII or below 0x0E (tabs and newlines among
// them); the subtraction's borrows only ever add false alarms.
bool plain_ascii_word(const char* bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t high_bits = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word | (word - ones * 0x0E)) & high_bits) == 0;
}

}  // namespace

std::string_view prepare_input(std::string_view raw, std::string& storage) {
    while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20)
        raw.remove_prefix(1);
    while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20)
        raw.remove_suffix(1);

    // Most inputs need nothing more: find the first byte that would, eight at a time while
    // they are all printable ASCII.
    std::size_t first = 0;
    for (; first < raw.size(); ++first) {
        while (first + 8 <= raw.size() && plain_ascii_word(raw.data() + first))
            first += 8;
        if (first == raw.size())
            break;
        const auto byte = static_cast<unsigned char>(raw[first]);
        if (is_tab_or_newline(byte))
            break;
        if (byte >= 0x80) {
            std::size_t consumed = 0;
            const std::size_t length = sequence_length(raw, first, &consumed);
            if (length == 0)
                break;
            first += length - 1;
        }
    }
    if (first == raw.size())
        return raw;

    storage.assign(raw.data(), first);
    for (std::size_t i = first; i < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte < 0x80) {
            if (!is_tab_or_newline(byte))
                storage.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(raw, i, &consumed);
        if (length == 0) {
            storage += replacement_character;
            i += consumed;
        } else {
            storage.append(raw.data() + i, length);
            i += length;
        }
    }
    return storage;
}

}  // namespace veltrane::url::detail
