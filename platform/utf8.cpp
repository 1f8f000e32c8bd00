#include "platform/utf8.hpp"

namespace veltrane::platform {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Range {
    unsigned char low, high;
};

// The number of continuation bytes after a lead byte and the range the first of them must
// fall in (which rules out overlong forms, surrogates and values above U+10FFFF); zero
// continuation bytes means the byte cannot start a sequence.
struct Lead {
    int continuations;
    Range first;
};

Lead lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF)
        return {1, {0x80, 0xBF}};
    if (byte == 0xE0)
        return {2, {0xA0, 0xBF}};
    if (byte == 0xED)
        return {2, {0x80, 0x9F}};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {2, {0x80, 0xBF}};
    if (byte == 0xF0)
        return {3, {0x90, 0xBF}};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {3, {0x80, 0xBF}};
    if (byte == 0xF4)
        return {3, {0x80, 0x8F}};
    return {0, {}};
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text.push_back(bytes[i++]);
            continue;
        }
        const Lead lead = lead_of(byte);
        if (lead.continuations == 0) {
            text.append(replacement);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        for (int k = 0; k < lead.continuations; ++k, ++end) {
            const Range range = k == 0 ? lead.first : Range{0x80, 0xBF};
            if (end >= bytes.size())
                break;
            const auto next = static_cast<unsigned char>(bytes[end]);
            if (next < range.low || next > range.high)
                break;
        }
        if (end - i == static_cast<std::size_t>(lead.continuations) + 1) {
            text.append(bytes.substr(i, end - i));
        } else {
            text.append(replacement);  // the maximal subpart; the byte that broke it is reread
        }
        i = end;
    }
    return text;
}

}  // namespace veltrane::platform
