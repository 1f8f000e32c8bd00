#pragma once

// A URL parsed after the WHATWG URL Standard.
//
// The public interface below is what the rest of the program relies on; the representation
// is this library's own.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::url {

enum class ParseError {
    RelativeUrlWithoutBase,
    RelativeUrlWithCannotBeABaseBase,
    EmptyHost,
    IdnaError,
    InvalidPort,
    InvalidIpv4Address,
    InvalidIpv6Address,
    InvalidDomainCharacter,
};

// The error kind's name, as in "RelativeUrlWithoutBase".
std::string_view name(ParseError error);
// The error's description, as in "relative URL without a base".
std::string_view describe(ParseError error);

class Url {
public:
    static std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);
    // Resolves a URL reference with this URL as its base.
    std::expected<Url, ParseError> join(std::string_view reference) const;

    // The URL API's attribute values.
    std::string_view href() const;
    std::string origin() const;
    std::string_view protocol() const;
    std::string_view username() const;
    std::string_view password() const;
    std::string_view host() const;
    std::string_view hostname() const;
    std::string_view port() const;
    std::string_view pathname() const;
    std::string_view search() const;
    std::string_view hash() const;

    // The scheme in lower case, without ":".
    std::string_view scheme() const;
    // The host's serialisation, or none for a URL without a host.
    std::optional<std::string_view> host_str() const;
    // The path as serialised, without query and fragment.
    std::string_view path() const;
    std::optional<std::string_view> query() const;
    std::optional<std::string_view> fragment() const;
    std::optional<std::uint16_t> port_number() const;

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

private:
    // Filled in by the implementation.
};

}  // namespace veltrane::url
