#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.hpp"
#include "platform/url/url.hpp"

namespace veltrane::platform {

// A URL pattern after the URL Pattern Standard, written as one constructor string such as
// "https://*.example.com/app/*" and matched without a base URL. Each component is literal
// text with "*" wildcards (and "\" escapes); named groups, regular expressions, groups in
// braces and the "?" and "+" modifiers are refused at parse time rather than read loosely.
// Components that the string leaves out follow the standard: those after the last one given
// match anything, and a given host makes an absent port the empty one.
class UrlPattern {
  public:
    enum Component { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };
    static constexpr std::size_t component_count = 8;

    static std::expected<UrlPattern, Error> parse(std::string_view pattern);

    bool matches(const url::Url& url) const;
    // The component's pattern in the standard's syntax ("*", "", "*.example.com").
    std::string component(Component which) const;
    const std::string& text() const { return text_; }

  private:
    // A component's literal pieces; a wildcard stands between each pair of neighbours, so
    // "a*b" is {"a", "b"}, "*" is {"", ""} and a literal is a single piece.
    using Pieces = std::vector<std::string>;

    std::string text_;
    std::array<Pieces, component_count> components_;
};

}  // namespace veltrane::platform
