#include "platform/url_pattern.hpp"

#include <algorithm>
#include <optional>

namespace veltrane::platform {

namespace {

using Component = UrlPattern::Component;
using RawComponents = std::array<std::optional<std::string>, UrlPattern::component_count>;

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

std::string_view default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return "80";
    }
    if (scheme == "https" || scheme == "wss") {
        return "443";
    }
    if (scheme == "ftp") {
        return "21";
    }
    return "";
}

// A character that may start a group name after ":" (ASCII letters, "$", "_" and, as the
// standard allows identifier characters, any non-ASCII character).
bool starts_name(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' || byte >= 0x80;
}

Error syntax_error(std::string_view pattern, std::string_view what) {
    return Error{"invalid URL pattern \"" + std::string(pattern) + "\": " + std::string(what)};
}

// Refuses the parts of the pattern syntax beyond literal text and "*" wildcards.
std::expected<void, Error> check_supported(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        const bool modifier = (c == '?' && i > 0 && pattern[i - 1] == '*') || c == '+';
        const bool named_group = c == ':' && i + 1 < pattern.size() && starts_name(pattern[i + 1]);
        if (modifier || named_group || c == '(' || c == ')' || c == '{' || c == '}') {
            return std::unexpected(syntax_error(
                pattern,
                std::string("only literal text and \"*\" are supported, not '") + c + "'"));
        }
    }
    return {};
}

// The position of the first unescaped character of `stops` at or after `from`, skipping
// IPv6 brackets when asked to.
std::size_t find_unescaped(std::string_view text, std::string_view stops, std::size_t from = 0,
                           bool skip_brackets = false) {
    int bracket_depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (skip_brackets && c == '[') {
            ++bracket_depth;
        } else if (skip_brackets && c == ']' && bracket_depth > 0) {
            --bracket_depth;
        } else if (bracket_depth == 0 && stops.find(c) != std::string_view::npos) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Splits "user:password@host:port" into its components.
void split_authority(std::string_view authority, RawComponents& raw) {
    const std::size_t at = find_unescaped(authority, "@");
    if (at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const std::size_t colon = find_unescaped(userinfo, ":");
        raw[Component::Username] = std::string(userinfo.substr(0, colon));
        if (colon != std::string_view::npos) {
            raw[Component::Password] = std::string(userinfo.substr(colon + 1));
        }
        authority.remove_prefix(at + 1);
    }
    const std::size_t colon = find_unescaped(authority, ":", 0, true);
    raw[Component::Hostname] = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        raw[Component::Port] = std::string(authority.substr(colon + 1));
    }
}

// Splits what follows the authority (or the protocol, for a URL without one): a pathname,
// "?" and a search, "#" and a hash. A search or hash given after an absent pathname makes it
// "/" for special schemes and empty otherwise; a hash after an absent search makes it empty.
void split_path(std::string_view rest, bool special, RawComponents& raw) {
    const std::size_t query = find_unescaped(rest, "?#");
    if (query != 0) {
        raw[Component::Pathname] = std::string(rest.substr(0, query));
    }
    if (query == std::string_view::npos) {
        return;
    }
    if (!raw[Component::Pathname]) {
        raw[Component::Pathname] = special ? "/" : "";
    }
    rest.remove_prefix(query);
    if (rest.front() == '?') {
        const std::size_t hash = find_unescaped(rest, "#");
        raw[Component::Search] = std::string(
            rest.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1));
        if (hash == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(hash);
    } else {
        raw[Component::Search] = "";
    }
    raw[Component::Hash] = std::string(rest.substr(1));
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}

// Reads a component's pattern text into literal pieces between wildcards.
std::vector<std::string> to_pieces(std::string_view text) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            pieces.emplace_back();
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            pieces.back() += text[++i];
        } else {
            pieces.back() += text[i];
        }
    }
    return pieces;
}

bool all_literals(const std::vector<std::string>& pieces, bool (*allowed)(char)) {
    return std::all_of(pieces.begin(), pieces.end(), [&](const std::string& piece) {
        return std::all_of(piece.begin(), piece.end(), allowed);
    });
}

bool scheme_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool match_pieces(const std::vector<std::string>& pieces, std::string_view text) {
    if (pieces.size() == 1) {
        return text == pieces.front();
    }
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    if (!text.starts_with(first)) {
        return false;
    }
    text.remove_prefix(first.size());
    if (!text.ends_with(last)) {
        return false;
    }
    text.remove_suffix(last.size());
    // Between the ends, taking each middle piece at its first place leaves the most room for
    // the rest.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t at = text.find(pieces[i]);
        if (at == std::string_view::npos) {
            return false;
        }
        text.remove_prefix(at + pieces[i].size());
    }
    return true;
}

std::string_view without_prefix(std::string_view text, char prefix) {
    return !text.empty() && text.front() == prefix ? text.substr(1) : text;
}

std::string_view without_suffix(std::string_view text, char suffix) {
    return !text.empty() && text.back() == suffix ? text.substr(0, text.size() - 1) : text;
}

}  // namespace

std::expected<UrlPattern, Error> UrlPattern::parse(std::string_view pattern) {
    if (auto supported = check_supported(pattern); !supported) {
        return std::unexpected(supported.error());
    }
    const std::size_t protocol_end = find_unescaped(pattern, ":");
    if (protocol_end == std::string_view::npos) {
        return std::unexpected(
            syntax_error(pattern, "a pattern without a base URL needs a protocol"));
    }

    RawComponents raw;
    raw[Component::Protocol] = lower_ascii(std::string(pattern.substr(0, protocol_end)));
    const bool special = is_special_scheme(*raw[Component::Protocol]);
    std::string_view rest = pattern.substr(protocol_end + 1);
    const bool has_authority = rest.starts_with("//") || special;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    if (has_authority) {
        const std::size_t authority_end = find_unescaped(rest, "/?#", 0, true);
        split_authority(rest.substr(0, authority_end), raw);
        if (authority_end != std::string_view::npos) {
            split_path(rest.substr(authority_end), special, raw);
        }
    } else {
        // Going from the protocol straight to the path leaves the URL without a host.
        raw[Component::Hostname] = "";
        split_path(rest, special, raw);
    }
    if (!raw[Component::Port]) {
        raw[Component::Port] = "";  // a URL with a host pattern: no port means the default one
    }

    UrlPattern result;
    result.text_ = std::string(pattern);
    for (std::size_t i = 0; i < component_count; ++i) {
        result.components_[i] = to_pieces(raw[i].value_or("*"));
    }
    auto& protocol = result.components_[Component::Protocol];
    auto& hostname = result.components_[Component::Hostname];
    auto& port = result.components_[Component::Port];
    for (auto& piece : hostname) {
        piece = lower_ascii(std::move(piece));
    }
    if (!all_literals(protocol, scheme_character)) {
        return std::unexpected(syntax_error(pattern, "invalid protocol"));
    }
    if (!all_literals(port, digit)) {
        return std::unexpected(syntax_error(pattern, "invalid port"));
    }
    if (protocol.size() == 1 && port.size() == 1 &&
        port.front() == default_port(protocol.front())) {
        port.front().clear();
    }
    return result;
}

bool UrlPattern::matches(const url::Url& url) const {
    const std::string_view values[component_count] = {
        without_suffix(url.protocol(), ':'),
        url.username(),
        url.password(),
        url.hostname(),
        url.port(),
        url.pathname(),
        without_prefix(url.search(), '?'),
        without_prefix(url.hash(), '#'),
    };
    for (std::size_t i = 0; i < component_count; ++i) {
        if (!match_pieces(components_[i], values[i])) {
            return false;
        }
    }
    return true;
}

std::string UrlPattern::component(Component which) const {
    std::string text;
    const auto& pieces = components_[which];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += '*';
        }
        for (char c : pieces[i]) {
            if (std::string_view("*\\?+(){}:").find(c) != std::string_view::npos) {
                text += '\\';
            }
            text += c;
        }
    }
    return text;
}

}  // namespace veltrane::platform
