#include "platform/glob.hpp"

#include <cstddef>
#include <optional>

namespace veltrane::platform {

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for stray bytes), so that
// "?" and bracket sets consume whole characters.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t available = 1;
    while (available < length && at + available < text.size() &&
           (static_cast<unsigned char>(text[at + available]) & 0xC0) == 0x80) {
        ++available;
    }
    return available;
}

struct BracketMatch {
    bool matched;
    std::size_t pattern_end;  // just past the closing "]"
};

// Matches one character of `text` against the set that opens at pattern[open] == '['.
// Absent when the set has no closing "]", in which case "[" is an ordinary character.
std::optional<BracketMatch> match_bracket(std::string_view pattern, std::size_t open,
                                          std::string_view character) {
    std::size_t at = open + 1;
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated) {
        ++at;
    }
    bool matched = false;
    bool first = true;
    while (at < pattern.size() && (pattern[at] != ']' || first)) {
        first = false;
        const std::size_t low_length = sequence_length(pattern, at);
        const std::string_view low = pattern.substr(at, low_length);
        at += low_length;
        std::string_view high = low;
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            const std::size_t high_length = sequence_length(pattern, at + 1);
            high = pattern.substr(at + 1, high_length);
            at += 1 + high_length;
        }
        // UTF-8 byte order is code point order, so ranges compare as byte strings.
        if (low <= character && character <= high) {
            matched = true;
        }
    }
    if (at >= pattern.size()) {
        return std::nullopt;
    }
    return BracketMatch{matched != negated, at + 1};
}

}  // namespace

bool GlobPattern::matches(std::string_view text) const {
    const std::string_view pattern = pattern_;
    std::size_t p = 0;
    std::size_t t = 0;

    // Matches the pattern element at p against the character at t and moves past both.
    auto advance = [&]() -> bool {
        if (p >= pattern.size()) {
            return false;
        }
        const char c = pattern[p];
        const std::size_t length = sequence_length(text, t);
        if (c == '?') {
            ++p;
            t += length;
            return true;
        }
        if (c == '[') {
            if (auto set = match_bracket(pattern, p, text.substr(t, length))) {
                if (!set->matched) {
                    return false;
                }
                p = set->pattern_end;
                t += length;
                return true;
            }
        }
        const std::size_t literal = c == '\\' && p + 1 < pattern.size() ? p + 1 : p;
        if (pattern[literal] != text[t]) {
            return false;
        }
        p = literal + 1;
        ++t;
        return true;
    };

    // Where to resume after the last "*": the pattern just past it and the text it has eaten.
    std::optional<std::size_t> star_pattern;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_pattern = ++p;
            star_text = t;
            continue;
        }
        if (advance()) {
            continue;
        }
        if (!star_pattern) {
            return false;
        }
        // Let the last "*" eat one more character and try again from there.
        star_text += sequence_length(text, star_text);
        t = star_text;
        p = *star_pattern;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace veltrane::platform
