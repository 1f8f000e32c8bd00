#include "platform/url_pattern/canonical.hpp"

#include <algorithm>

#include "platform/url/host.hpp"
#include "platform/url/percent_encode.hpp"
#include "platform/url/url.hpp"

namespace veltrane::platform::url_pattern {

namespace {

using url::detail::append_encoded;
using url::detail::append_percent_encoded_byte;

bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// The URL parser drops ASCII tabs and newlines before it reads anything.
std::string without_tabs_and_newlines(std::string_view value) {
    std::string text(value);
    std::erase_if(text, is_tab_or_newline);
    return text;
}

std::string encoded(std::string_view value, const url::detail::EncodeSet& set) {
    std::string out;
    append_encoded(out, value, set);
    return out;
}

}  // namespace

// As the standard does: the text followed by "://dummy.invalid/", parsed as a URL.
Canonical canonicalize_protocol(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    auto parsed = url::Url::parse(std::string(value) + "://dummy.invalid/");
    if (!parsed) {
        return std::unexpected("invalid protocol");
    }
    return std::string(parsed->scheme());
}

// As the URL's username setter encodes it.
Canonical canonicalize_username(std::string_view value) {
    return encoded(value, url::detail::userinfo_set);
}

Canonical canonicalize_password(std::string_view value) {
    return encoded(value, url::detail::userinfo_set);
}

// The host parser of a special URL. The URL parser would drop tabs and newlines and end the
// host at "/", "?", "#" or "\" and fail at ":"; a pattern that holds any of them is refused
// rather than cut short.
Canonical canonicalize_hostname(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    if (value.find_first_of("\t\n\r/?#\\:") != std::string_view::npos) {
        return std::unexpected("invalid hostname");
    }
    std::string out;
    if (!url::detail::append_host(out, value, true)) {
        return std::unexpected("invalid hostname");
    }
    return out;
}

// Hex digits, brackets and colons only, in lower case.
Canonical canonicalize_ipv6_hostname(std::string_view value) {
    std::string out;
    for (char c : value) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '[' && c != ']' && c != ':') {
            return std::unexpected("invalid IPv6 hostname");
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    return out;
}

// A number up to 65535, written without leading zeros. The URL parser would stop at the first
// other character; a pattern that holds one is refused.
Canonical canonicalize_port(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected("invalid port");
    }
    unsigned long port = 0;
    for (char c : value) {
        port = port * 10 + static_cast<unsigned long>(c - '0');
        if (port > 65535) {
            return std::unexpected("invalid port");
        }
    }
    return std::to_string(port);
}

// The path of a special URL: encoded, with "." and ".." segments resolved and "\" read as "/".
// The text is parsed as the path of a URL of its own; "?", "#", spaces and controls are
// encoded beforehand, as the path state encodes them, so that they neither end the path nor
// are trimmed from its end. A text without a leading "/" gets "/-" before it, taken off again,
// so that a leading dot stays as it is.
Canonical canonicalize_pathname(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    const bool leading_slash = value.front() == '/';
    std::string path = leading_slash ? "" : "/-";
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_tab_or_newline(c)) {
            continue;
        }
        if (byte <= 0x20 || c == '?' || c == '#') {
            append_percent_encoded_byte(path, byte);
        } else {
            path.push_back(c);
        }
    }
    auto parsed = url::Url::parse("https://dummy.invalid" + path);
    if (!parsed) {
        return std::unexpected("invalid pathname");
    }
    const std::string_view result = parsed->path();
    if (leading_slash) {
        return std::string(result);
    }
    // A ".." that climbs above the text's own start has no place in a pattern.
    if (!result.starts_with("/-")) {
        return std::unexpected("invalid pathname");
    }
    return std::string(result.substr(2));
}

// The opaque path of a URL such as "mailto:": controls and non-ASCII encoded. A "?" or "#"
// would end the path; a pattern that holds one is refused.
Canonical canonicalize_opaque_pathname(std::string_view value) {
    const std::string text = without_tabs_and_newlines(value);
    if (text.find_first_of("?#") != std::string::npos) {
        return std::unexpected("invalid pathname");
    }
    return encoded(text, url::detail::c0_control_set);
}

// The query of a special URL.
Canonical canonicalize_search(std::string_view value) {
    return encoded(without_tabs_and_newlines(value), url::detail::special_query_set);
}

Canonical canonicalize_hash(std::string_view value) {
    return encoded(without_tabs_and_newlines(value), url::detail::fragment_set);
}

}  // namespace veltrane::platform::url_pattern
