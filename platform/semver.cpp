#include "platform/semver.hpp"

#include <limits>

namespace veltrane::platform {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::string quoted(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
        return std::string("'") + c + "'";
    constexpr char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xF];
}

std::unexpected<SemverError> fail(std::string description) {
    return std::unexpected(SemverError{std::move(description)});
}

// Reads the text from `pos` on; `pos` is left on the first character not read.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    char peek() const { return text_[pos_]; }
    void skip() { ++pos_; }

    std::expected<std::uint64_t, SemverError> number(std::string_view what) {
        if (at_end())
            return fail("unexpected end of input while parsing " + std::string(what));
        if (!is_digit(peek())) {
            return fail("unexpected character " + quoted(peek()) + " while parsing " +
                        std::string(what));
        }
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (!at_end() && is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                return fail("value of " + std::string(what) + " exceeds " +
                            std::to_string(std::numeric_limits<std::uint64_t>::max()));
            }
            value = value * 10 + digit;
            skip();
        }
        if (pos_ - start > 1 && text_[start] == '0') {
            return fail("invalid leading zero in " + std::string(what));
        }
        return value;
    }

    // Dot-separated identifiers of [0-9A-Za-z-]; numeric pre-release identifiers may not
    // start with a zero.
    std::expected<std::string, SemverError> identifiers(std::string_view what,
                                                        bool numeric_without_leading_zero) {
        const std::size_t start = pos_;
        while (true) {
            const std::size_t segment = pos_;
            bool numeric = true;
            while (!at_end() && is_identifier_char(peek())) {
                numeric = numeric && is_digit(peek());
                skip();
            }
            if (pos_ == segment) {
                if (at_end()) {
                    return fail("unexpected end of input while parsing " + std::string(what));
                }
                return fail(peek() == '.' ? "empty identifier segment in " + std::string(what)
                                          : "unexpected character " + quoted(peek()) +
                                                " while parsing " + std::string(what));
            }
            if (numeric_without_leading_zero && numeric && pos_ - segment > 1 &&
                text_[segment] == '0') {
                return fail("invalid leading zero in " + std::string(what));
            }
            if (at_end() || peek() != '.')
                break;
            skip();
        }
        return std::string(text_.substr(start, pos_ - start));
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::expected<SemanticVersion, SemverError> parse_semantic_version(std::string_view text) {
    if (text.empty())
        return fail("empty string, expected a semantic version");
    Reader reader(text);
    SemanticVersion version;

    constexpr std::string_view parts[] = {"major version number", "minor version number",
                                          "patch version number"};
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (reader.at_end()) {
                return fail("unexpected end of input while parsing " + std::string(parts[i]));
            }
            if (reader.peek() != '.') {
                return fail("unexpected character " + quoted(reader.peek()) + " after " +
                            std::string(parts[i - 1]));
            }
            reader.skip();
        }
        auto number = reader.number(parts[i]);
        if (!number)
            return std::unexpected(number.error());
        *fields[i] = *number;
    }

    if (!reader.at_end() && reader.peek() == '-') {
        reader.skip();
        auto pre = reader.identifiers("pre-release identifier", true);
        if (!pre)
            return std::unexpected(pre.error());
        version.pre_release = std::move(*pre);
    }
    if (!reader.at_end() && reader.peek() == '+') {
        reader.skip();
        auto build = reader.identifiers("build metadata", false);
        if (!build)
            return std::unexpected(build.error());
        version.build_metadata = std::move(*build);
    }
    if (!reader.at_end()) {
        const std::string_view after = !version.build_metadata.empty() ? "build metadata"
                                       : !version.pre_release.empty()  ? "pre-release identifier"
                                                                       : "patch version number";
        return fail("unexpected character " + quoted(reader.peek()) + " after " +
                    std::string(after));
    }
    return version;
}

}  // namespace veltrane::platform
