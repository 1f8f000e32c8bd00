/*
 * Implements the public Url accessors over one serialised string, href_, plus offsets into it that
 * mark where the scheme, userinfo, host, port, path, query and fragment begin or end. Each getter
 * returns a view cut out of href_, so a view stays usable only while its Url is alive and
 * unchanged. Parsing and joining both go through detail::Parser, which writes href_ and fills in
 * those offsets. name and describe map each ParseError to a fixed identifier and to a readable
 * phrase.
 */
#include "platform/url/url.hpp"

#include "platform/url/parser.hpp"
#include "platform/url/percent_encode.hpp"
#include "platform/url/scheme.hpp"

namespace veltrane::url {

std::string_view name(ParseError error) {
    switch (error) {
        case ParseError::RelativeUrlWithoutBase:
            return "RelativeUrlWithoutBase";
        case ParseError::RelativeUrlWithCannotBeABaseBase:
            return "RelativeUrlWithCannotBeABaseBase";
        case ParseError::EmptyHost:
            return "EmptyHost";
        case ParseError::IdnaError:
            return "IdnaError";
        case ParseError::InvalidPort:
            return "InvalidPort";
        case ParseError::InvalidIpv4Address:
            return "InvalidIpv4Address";
        case ParseError::InvalidIpv6Address:
            return "InvalidIpv6Address";
        case ParseError::InvalidDomainCharacter:
            return "InvalidDomainCharacter";
    }
    // Reached only for a value outside the named enumerators, since the switch returns for each of
    // them.
    return "UnknownError";
}

std::string_view describe(ParseError error) {
    switch (error) {
        case ParseError::RelativeUrlWithoutBase:
            return "relative URL without a base";
        case ParseError::RelativeUrlWithCannotBeABaseBase:
            return "relative URL with a cannot-be-a-base base";
        case ParseError::EmptyHost:
            return "empty host";
        case ParseError::IdnaError:
            return "invalid international domain name";
        case ParseError::InvalidPort:
            return "invalid port number";
        case ParseError::InvalidIpv4Address:
            return "invalid IPv4 address";
        case ParseError::InvalidIpv6Address:
            return "invalid IPv6 address";
        case ParseError::InvalidDomainCharacter:
            return "invalid domain character";
    }
    return "unknown error";
}

std::string percent_decode(std::string_view text) {
    return detail::percent_decode(text);
}

std::expected<Url, ParseError> Url::parse(std::string_view input, const Url* base) {
    return detail::Parser::parse(input, base);
}

// Parses reference with this URL as its base.
std::expected<Url, ParseError> Url::join(std::string_view reference) const {
    return detail::Parser::parse(reference, this);
}

std::size_t Url::path_end() const {
    if (query_start_ != npos)
        return query_start_;
    if (fragment_start_ != npos)
        return fragment_start_;
    return href_.size();
}

std::size_t Url::query_end() const {
    return fragment_start_ != npos ? fragment_start_ : href_.size();
}

std::string_view Url::href() const {
    return href_;
}

std::string Url::origin() const {
    using detail::SchemeKind;
    const auto kind = static_cast<SchemeKind>(scheme_kind_);
    if (kind == SchemeKind::NotSpecial) {
        if (scheme() != "blob")
            return "null";
        const auto inner = parse(path());
        if (!inner)
            return "null";
        const auto inner_kind = static_cast<SchemeKind>(inner->scheme_kind_);
        if (inner_kind != SchemeKind::Http && inner_kind != SchemeKind::Https)
            return "null";
        return inner->origin();
    }
    if (kind == SchemeKind::File)
        return "null";
    std::string result;
    // The origin is the href prefix up to port_end_ with any userinfo dropped, so it never needs
    // more room than port_end_.
    result.reserve(port_end_);
    // scheme_end_ + 1 keeps the ':' after the scheme.
    result.append(href_, 0, scheme_end_ + 1);
    result += "//";
    result += host();
    return result;
}

std::string_view Url::protocol() const {
    return std::string_view(href_).substr(0, scheme_end_ + 1);
}

std::string_view Url::username() const {
    if (!has_host_)
        return {};
    return std::string_view(href_).substr(scheme_end_ + 3, username_end_ - scheme_end_ - 3);
}

std::string_view Url::password() const {
    if (!has_host_ || username_end_ == host_start_ || href_[username_end_] != ':')
        return {};
    return std::string_view(href_).substr(username_end_ + 1, host_start_ - username_end_ - 2);
}

std::string_view Url::host() const {
    return std::string_view(href_).substr(host_start_, port_end_ - host_start_);
}

std::string_view Url::hostname() const {
    return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}

std::string_view Url::port() const {
    // Equal offsets mean no port was written; otherwise the leading ':' is skipped.
    if (port_end_ == host_end_)
        return {};
    return std::string_view(href_).substr(host_end_ + 1, port_end_ - host_end_ - 1);
}

std::string_view Url::pathname() const {
    return path();
}

std::string_view Url::search() const {
    // Both a missing query and a bare "?" give an empty search; a non-empty search keeps its '?'.
    if (query_start_ == npos || query_end() == query_start_ + 1)
        return {};
    return std::string_view(href_).substr(query_start_, query_end() - query_start_);
}

std::string_view Url::hash() const {
    if (fragment_start_ == npos || href_.size() == fragment_start_ + 1)
        return {};
    return std::string_view(href_).substr(fragment_start_);
}

std::string_view Url::scheme() const {
    return std::string_view(href_).substr(0, scheme_end_);
}

// Unlike hostname(), this tells a URL with no host apart from one whose host is empty.
std::optional<std::string_view> Url::host_str() const {
    if (!has_host_)
        return std::nullopt;
    return hostname();
}

std::string_view Url::path() const {
    return std::string_view(href_).substr(path_start_, path_end() - path_start_);
}

std::optional<std::string_view> Url::query() const {
    if (query_start_ == npos)
        return std::nullopt;
    // The '?' is left out, so a bare "?" yields an empty view rather than nullopt.
    return std::string_view(href_).substr(query_start_ + 1, query_end() - query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const {
    if (fragment_start_ == npos)
        return std::nullopt;
    return std::string_view(href_).substr(fragment_start_ + 1);
}

std::optional<std::uint16_t> Url::port_number() const {
    // A negative port_ stands for no port.
    if (port_ < 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(port_);
}

}  // namespace veltrane::url
