/*
 * Compiles a constructor string into per-component matchers and tests URLs against them. parse
 * checks that the input is UTF-8, tokenizes it leniently, lets parse_constructor_string split it
 * into components, and fills absent components with "*". It then compiles each component:
 * parse_pattern_string turns the string into encoded Parts, pattern_string writes the pattern text
 * back, and pieces_of reduces the Parts to the fixed pieces that match_pieces tests. The protocol
 * is compiled before the pathname, because whether its pieces match a special scheme decides the
 * pathname's encoding and its "/" prefix.
 */
#include "platform/url_pattern/url_pattern.hpp"

#include <algorithm>

#include "platform/url_pattern/canonical.hpp"
#include "platform/url_pattern/constructor.hpp"
#include "platform/url_pattern/tokenizer.hpp"
#include "platform/utf8.hpp"

namespace veltrane::platform {

namespace {

using namespace url_pattern;
using Encode = Canonical (*)(std::string_view);

// One part of a component's pattern: fixed text, or a wildcard together with the text right
// before it that the standard takes as the wildcard's prefix (the pathname's "/").
struct Part {
    // True for a wildcard, whose text is then its prefix (empty or the component's prefix code
    // point); false for fixed text. Either way the text is already encoded.
    bool wildcard = false;
    std::string text;
};

// The standard's pattern parser for the supported syntax: runs of fixed text, each given to
// the component's encoding callback, and wildcards. prefix is the component's prefix code
// point: "/" for the pathname of a special scheme, none otherwise.
std::expected<std::vector<Part>, std::string> parse_pattern_string(std::string_view input,
                                                                   Encode encode,
                                                                   std::string_view prefix) {
    // Strict, so an unescaped ":" or a trailing "\" refuses the component instead of becoming an
    // invalid-char token.
    auto tokens = tokenize(input, TokenizePolicy::Strict);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    std::vector<Part> parts;
    std::string pending;
    // Every part's text goes through the encoding callback, a wildcard's prefix included, and any
    // failure there refuses the whole pattern.
    auto add = [&](bool wildcard, std::string_view text) -> std::expected<void, std::string> {
        auto encoded = encode(text);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        parts.push_back({wildcard, std::move(*encoded)});
        return {};
    };
    // Fixed text collects in pending across Char and EscapedChar tokens and is encoded as one run.
    auto flush = [&]() -> std::expected<void, std::string> {
        if (pending.empty()) {
            return {};
        }
        auto added = add(false, pending);
        pending.clear();
        return added;
    };
    const std::vector<Token>& list = *tokens;
    for (std::size_t i = 0;;) {
        const Token& token = list[i];
        // list[i + 1] is in range: the list always ends with End, so a Char is never last.
        const bool char_then_wildcard =
            token.type == TokenType::Char && list[i + 1].type == TokenType::Asterisk;
        if (token.type == TokenType::Asterisk || char_then_wildcard) {
            std::string_view wildcard_prefix;
            if (char_then_wildcard) {
                wildcard_prefix = token.value;
                ++i;
            }
            ++i;
            if (wildcard_prefix != prefix) {
                pending += wildcard_prefix;
                wildcard_prefix = {};
            }
            if (auto flushed = flush(); !flushed) {
                return std::unexpected(flushed.error());
            }
            // list[i] exists because the asterisk just skipped is not End. A second "*", "+" or
            // "?" right after a wildcard is a modifier and is refused.
            if (list[i].type == TokenType::OtherModifier || list[i].type == TokenType::Asterisk) {
                return std::unexpected("modifiers are not supported");
            }
            if (auto added = add(true, wildcard_prefix); !added) {
                return std::unexpected(added.error());
            }
            continue;
        }
        if (token.type == TokenType::Char || token.type == TokenType::EscapedChar) {
            pending += token.value;
            ++i;
            continue;
        }
        if (auto flushed = flush(); !flushed) {
            return std::unexpected(flushed.error());
        }
        if (token.type == TokenType::End) {
            return parts;
        }
        // What reaches here is an invalid-char token or a modifier with no wildcard before it.
        return std::unexpected(
            std::string("a \"") + std::string(token.value) +
            "\" here is pattern syntax, which is not supported; escape it as \"\\" +
            std::string(token.value) + "\"");
    }
}

// Puts a backslash before each character the tokenizer reads as syntax. The bytes of multibyte
// UTF-8 are all above 0x7F, so they pass through unchanged.
std::string escape_pattern_string(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// The standard's pattern string of the parts: a wildcard right after fixed text that ends
// in the prefix code point is set in braces, so that the text does not read as its prefix.
std::string pattern_string(const std::vector<Part>& parts, std::string_view prefix) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        if (!part.wildcard) {
            out += escape_pattern_string(part.text);
            continue;
        }
        const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
        const bool grouping = part.text.empty() && previous != nullptr && !previous->wildcard &&
                              !prefix.empty() && previous->text.ends_with(prefix);
        if (grouping) {
            out += '{';
        }
        out += escape_pattern_string(part.text);
        // A wildcard right after another wildcard, with no text between them, is written "(.*)",
        // because "**" would read as a modifier.
        const bool plain =
            previous == nullptr || !previous->wildcard || grouping || !part.text.empty();
        out += plain ? "*" : "(.*)";
        if (grouping) {
            out += '}';
        }
    }
    return out;
}

// A wildcard's prefix ends the piece before it, and a new piece then starts. For example, fixed
// "/app" and a wildcard with text "/" give {"/app/", ""}.
std::vector<std::string> pieces_of(const std::vector<Part>& parts) {
    std::vector<std::string> pieces(1);
    for (const Part& part : parts) {
        pieces.back() += part.text;
        if (part.wildcard) {
            pieces.emplace_back();
        }
    }
    return pieces;
}

bool match_pieces(const std::vector<std::string>& pieces, std::string_view text) {
    if (pieces.size() == 1) {
        return text == pieces.front();
    }
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    // The length check keeps the first and last pieces from overlapping. Pieces {"ab", "ba"}
    // refuse "aba", though it starts with "ab" and ends with "ba".
    if (text.size() < first.size() + last.size() || !text.starts_with(first) ||
        !text.ends_with(last)) {
        return false;
    }
    text = text.substr(first.size(), text.size() - first.size() - last.size());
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

constexpr std::string_view special_schemes[] = {"ftp", "file", "http", "https", "ws", "wss"};

// True when the protocol's pattern matches any special scheme, so "http*" and "*" both count.
bool matches_a_special_scheme(const std::vector<std::string>& protocol) {
    return std::any_of(std::begin(special_schemes), std::end(special_schemes),
                       [&](std::string_view scheme) { return match_pieces(protocol, scheme); });
}

std::string_view default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return "80";
    }
    if (scheme == "https" || scheme == "wss") {
        return "443";
    }
    // Empty for "file" and for any scheme that is not special.
    return scheme == "ftp" ? "21" : "";
}

bool is_ipv6_pattern(std::string_view hostname) {
    // A hostname that starts with a bracket, plain or escaped, takes the IPv6 encoding.
    return hostname.starts_with('[') || hostname.starts_with("\\[");
}

// Indexed by Component, so the order must follow the enum.
constexpr std::string_view component_names[] = {"protocol", "username", "password", "hostname",
                                                "port",     "pathname", "search",   "hash"};

}  // namespace

std::expected<UrlPattern, Error> UrlPattern::parse(std::string_view pattern) {
    auto refuse = [&](std::string_view why) {
        return std::unexpected(
            Error{"invalid URL pattern \"" + std::string(pattern) + "\": " + std::string(why)});
    };
    // The tokenizer assumes valid UTF-8, so any input that to_valid_utf8 would change is refused
    // here.
    if (to_valid_utf8(pattern) != pattern) {
        return refuse("not valid UTF-8");
    }
    auto tokens = tokenize(pattern, TokenizePolicy::Lenient);
    if (!tokens) {
        return refuse(tokens.error());
    }
    // The constructor string parser asks this whether a protocol is special. It compiles the
    // protocol the same way parse does later, so both answers agree.
    const SpecialProtocolCheck protocol_is_special =
        [](std::string_view protocol) -> std::expected<bool, std::string> {
        auto parts = parse_pattern_string(protocol, canonicalize_protocol, "");
        if (!parts) {
            return std::unexpected(parts.error());
        }
        return matches_a_special_scheme(pieces_of(*parts));
    };
    auto given = parse_constructor_string(pattern, *tokens, protocol_is_special);
    if (!given) {
        return refuse(given.error());
    }
    if (!(*given)[Protocol]) {
        return refuse("a pattern without a base URL needs a protocol");
    }
    std::array<std::string, component_count> strings;
    for (std::size_t i = 0; i < component_count; ++i) {
        strings[i] = (*given)[i].value_or("*");
    }
    // A special scheme's default port, written out, is the port a URL leaves out.
    const bool special_protocol = std::find(std::begin(special_schemes), std::end(special_schemes),
                                            strings[Protocol]) != std::end(special_schemes);
    // Only an exact special protocol counts, so "http*://host:80" keeps its port. For "file" the
    // default port is empty, so nothing changes.
    if (special_protocol && strings[Port] == default_port(strings[Protocol])) {
        strings[Port].clear();
    }

    UrlPattern result;
    result.text_ = std::string(pattern);
    auto compile = [&](Component which, Encode encode,
                       std::string_view prefix) -> std::expected<void, std::string> {
        auto parts = parse_pattern_string(strings[which], encode, prefix);
        if (!parts) {
            // Errors name the component and its string, for example port "x": and then the reason.
            return std::unexpected(std::string(component_names[which]) + " \"" + strings[which] +
                                   "\": " + parts.error());
        }
        result.pattern_strings_[which] = pattern_string(*parts, prefix);
        result.components_[which] = pieces_of(*parts);
        return {};
    };
    // Chosen from the raw hostname string, before any canonicalisation.
    const Encode hostname =
        is_ipv6_pattern(strings[Hostname]) ? canonicalize_ipv6_hostname : canonicalize_hostname;
    for (auto [which, encode] :
         {std::pair{Protocol, &canonicalize_protocol}, std::pair{Username, &canonicalize_username},
          std::pair{Password, &canonicalize_password}, std::pair{Hostname, hostname},
          std::pair{Port, &canonicalize_port}}) {
        // The protocol is compiled in this loop before the pathname reads
        // result.components_[Protocol].
        if (auto compiled = compile(which, encode, ""); !compiled) {
            return refuse(compiled.error());
        }
    }
    // The pathname of a special scheme is read as segments after "/"; any other as opaque text.
    const bool special_path = matches_a_special_scheme(result.components_[Protocol]);
    auto pathname = special_path ? compile(Pathname, canonicalize_pathname, "/")
                                 : compile(Pathname, canonicalize_opaque_pathname, "");
    if (!pathname) {
        return refuse(pathname.error());
    }
    for (auto [which, encode] :
         {std::pair{Search, &canonicalize_search}, std::pair{Hash, &canonicalize_hash}}) {
        if (auto compiled = compile(which, encode, ""); !compiled) {
            return refuse(compiled.error());
        }
    }
    return result;
}

bool UrlPattern::matches(const url::Url& url) const {
    // An absent host, query or fragment compares as empty, which "*" and an empty pattern both
    // match.
    const std::string_view values[component_count] = {
        url.scheme(), url.username(), url.password(),           url.host_str().value_or(""),
        url.port(),   url.path(),     url.query().value_or(""), url.fragment().value_or(""),
    };
    for (std::size_t i = 0; i < component_count; ++i) {
        // Every component must match, and the first one that fails ends the test.
        if (!match_pieces(components_[i], values[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace veltrane::platform
