#include "platform/url/host.hpp"

#include <algorithm>

#include "platform/url/idna.hpp"
#include "platform/url/percent_encode.hpp"

namespace veltrane::url::detail {
namespace {

using CodePointSet = std::array<bool, 128>;

consteval CodePointSet make_ascii_set(std::string_view members, bool with_c0_and_del) {
    CodePointSet set{};
    for (char c : members)
        set[static_cast<unsigned char>(c)] = true;
    if (with_c0_and_del) {
        for (int c = 0; c < 0x20; ++c)
            set[c] = true;
        set[0x7F] = true;
    }
    return set;
}

constexpr std::string_view forbidden_host_members{"\0\t\n\r #/:<>?@[\\]^|", 18};
constexpr CodePointSet forbidden_host = make_ascii_set(forbidden_host_members, false);
constexpr CodePointSet forbidden_domain = [] {
    CodePointSet set = make_ascii_set(forbidden_host_members, true);
    set['%'] = true;
    return set;
}();

bool is_forbidden(const CodePointSet& set, char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && set[byte];
}

// The IPv4 number parser: a part in decimal, octal ("0" prefix) or hexadecimal ("0x"
// prefix). Values beyond 32 bits saturate, which every caller treats as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty())
        return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        radix = 16;
        input.remove_prefix(2);
    } else if (input.size() >= 2 && input[0] == '0') {
        radix = 8;
        input.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : input) {
        int digit = hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix)
            return std::nullopt;
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(digit), 1ULL << 33);
    }
    return value;
}

// Whether the last label (ignoring one trailing empty label) is a number, which makes the
// whole host an IPv4 address or a failure.
bool ends_in_a_number(std::string_view domain) {
    if (domain.empty())
        return false;
    if (domain.back() == '.') {
        domain.remove_suffix(1);
        if (domain.empty())
            return false;
    }
    // A number ends in a digit or, as "0x", in "x"; most domains end in neither.
    const char final = domain.back();
    if (!(final >= '0' && final <= '9') && hex_value(final) < 0 && final != 'x' && final != 'X')
        return false;
    const auto dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (!last.empty() &&
        std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    return parse_ipv4_number(last).has_value();
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::expected<void, ParseError> append_opaque_host(std::string& out, std::string_view input) {
    for (char c : input)
        if (is_forbidden(forbidden_host, c))
            return std::unexpected(ParseError::InvalidDomainCharacter);
    append_encoded(out, input, c0_control_set);
    return {};
}

// How the fast path treats each byte of a host: copied, lower-cased, refused, or handed to
// the full path (percent signs and non-ASCII bytes).
enum class DomainByte : std::uint8_t { Copy, Upper, Forbidden, Full };

constexpr std::array<DomainByte, 256> domain_bytes = [] {
    std::array<DomainByte, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x80 || c == '%')
            table[c] = DomainByte::Full;
        else if (forbidden_domain[c])
            table[c] = DomainByte::Forbidden;
        else if (c >= 'A' && c <= 'Z')
            table[c] = DomainByte::Upper;
    }
    return table;
}();

// Nearly every host: ASCII without escapes, which domain to ASCII only lower-cases.
// Returns false when the host needs the full path; a forbidden code point fails only once
// the whole host is known to be plain, since normalisation can fold "<" followed by a
// combining mark into one allowed code point.
std::expected<bool, ParseError> append_plain_domain(std::string& out, std::string_view input) {
    const std::size_t start = out.size();
    out.resize(start + input.size());
    char* to = out.data() + start;
    bool forbidden = false;
    for (char c : input) {
        switch (domain_bytes[static_cast<unsigned char>(c)]) {
            case DomainByte::Copy:
                *to++ = c;
                break;
            case DomainByte::Upper:
                *to++ = static_cast<char>(c + 32);
                break;
            case DomainByte::Forbidden:
                forbidden = true;
                *to++ = c;
                break;
            case DomainByte::Full:
                out.resize(start);
                return false;
        }
    }
    if (forbidden) {
        out.resize(start);
        return std::unexpected(ParseError::InvalidDomainCharacter);
    }
    return true;
}

std::expected<void, ParseError> append_domain(std::string& out, std::string_view input) {
    const std::size_t start = out.size();
    auto plain = append_plain_domain(out, input);
    if (!plain)
        return std::unexpected(plain.error());
    if (!*plain) {
        const std::string decoded = percent_decode(input);
        if (is_ascii(decoded)) {
            for (char c : decoded)
                out.push_back(ascii_lower(c));
        } else {
            auto ascii = domain_to_ascii(decoded);
            if (!ascii)
                return std::unexpected(ascii.error());
            out += *ascii;
        }
        const std::string_view domain = std::string_view(out).substr(start);
        if (std::any_of(domain.begin(), domain.end(),
                        [](char c) { return is_forbidden(forbidden_domain, c); })) {
            out.resize(start);
            return std::unexpected(ParseError::InvalidDomainCharacter);
        }
    }
    const std::string_view domain = std::string_view(out).substr(start);
    if (!ends_in_a_number(domain))
        return {};
    const auto address = parse_ipv4(domain);
    out.resize(start);
    if (!address)
        return std::unexpected(ParseError::InvalidIpv4Address);
    append_ipv4(out, *address);
    return {};
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    std::uint64_t numbers[4];
    std::size_t count = 0;
    if (!input.empty() && input.back() == '.' && input.size() > 1)
        input.remove_suffix(1);
    while (true) {
        const auto dot = input.find('.');
        const std::string_view part = input.substr(0, dot);
        if (count == 4)
            return std::nullopt;
        const auto number = parse_ipv4_number(part);
        if (!number)
            return std::nullopt;
        numbers[count++] = *number;
        if (dot == std::string_view::npos)
            break;
        input.remove_prefix(dot + 1);
    }
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (numbers[i] > 255)
            return std::nullopt;
    if (numbers[count - 1] >= (1ULL << (8 * (5 - count))))
        return std::nullopt;
    std::uint64_t address = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i)
        address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    const std::size_t n = input.size();
    auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };
    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (p < n) {
        if (piece == 8)
            return std::nullopt;
        if (input[p] == ':') {
            if (compress != -1)
                return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && p < n && hex_value(input[p]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(input[p]));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0)
                return std::nullopt;
            p -= static_cast<std::size_t>(length);
            if (piece > 6)
                return std::nullopt;
            int numbers_seen = 0;
            while (p < n) {
                if (numbers_seen > 0) {
                    if (input[p] == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return std::nullopt;
                }
                if (p >= n || input[p] < '0' || input[p] > '9')
                    return std::nullopt;
                int ipv4_piece = -1;
                while (p < n && input[p] >= '0' && input[p] <= '9') {
                    const int digit = input[p] - '0';
                    if (ipv4_piece == -1)
                        ipv4_piece = digit;
                    else if (ipv4_piece == 0)
                        return std::nullopt;
                    else
                        ipv4_piece = ipv4_piece * 10 + digit;
                    if (ipv4_piece > 255)
                        return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (p >= n)
                return std::nullopt;
        } else if (p < n) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

void append_ipv4(std::string& out, std::uint32_t address) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0)
            out.push_back('.');
    }
}

void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    int compress = -1;
    int longest = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        if (j - i > longest) {
            longest = j - i;
            compress = i;
        }
        i = j == i ? i + 1 : j;
    }
    static constexpr char lower_hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            out += i == 0 ? "::" : ":";
            i += longest - 1;
            continue;
        }
        const unsigned piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                out.push_back(lower_hex[digit]);
                started = true;
            }
        }
        if (i != 7)
            out.push_back(':');
    }
}

std::expected<void, ParseError> append_host(std::string& out, std::string_view input,
                                            bool special) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return std::unexpected(ParseError::InvalidIpv6Address);
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address)
            return std::unexpected(ParseError::InvalidIpv6Address);
        out.push_back('[');
        append_ipv6(out, *address);
        out.push_back(']');
        return {};
    }
    if (!special)
        return append_opaque_host(out, input);
    return append_domain(out, input);
}

}  // namespace veltrane::url::detail
