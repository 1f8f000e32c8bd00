#pragma once

// A URL parsed after the WHATWG URL Standard.
//
// The public interface below is what the rest of the program relies on; the representation
// is this library's own: the serialisation (href) as one string, and the offsets of its
// components within it, so that every getter is a view into that string.

#include <compare>
#include <cstddef>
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

// Percent-decodes text to bytes, as the URL Standard defines it: a "%" that is not followed by
// two hex digits stays as it is.
std::string percent_decode(std::string_view text);

namespace detail {
class Parser;
}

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

    // Whether the path is opaque (as in "mailto:someone@example.com"), so that the URL
    // cannot serve as a base for a relative reference.
    bool has_opaque_path() const { return opaque_path_; }

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

  private:
    friend class detail::Parser;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t path_end() const;
    std::size_t query_end() const;

    // href_ is scheme ":" ["//" [username [":" password] "@"] host [":" port]] path
    // ["?" query] ["#" fragment]; a URL without a host whose path starts with "//" carries
    // "/." before the path.
    std::string href_;
    std::size_t scheme_end_ = 0;    // index of the ":" after the scheme
    std::size_t username_end_ = 0;  // end of the user name (start is after "//")
    std::size_t host_start_ = 0;    // after "@" when there are credentials
    std::size_t host_end_ = 0;
    std::size_t port_end_ = 0;  // host_end_ when there is no port
    std::size_t path_start_ = 0;
    std::size_t query_start_ = npos;     // index of "?"
    std::size_t fragment_start_ = npos;  // index of "#"
    std::int32_t port_ = -1;
    std::uint8_t scheme_kind_ = 0;
    bool has_host_ = false;
    bool opaque_path_ = false;
};

}  // namespace veltrane::url
