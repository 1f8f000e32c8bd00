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
// "https://*.example.com/app/*" and matched without a base URL. This reader takes the part of
// the syntax that is fixed text, "*" wildcards and "\" escapes, and reads it as the standard
// does: the components split where the standard splits them (an escaped delimiter still
// delimits), and each run of fixed text canonicalised as the URL Standard canonicalises that
// component. Named groups, regular expressions, groups in braces and modifiers are refused,
// as is whatever the standard refuses.
class UrlPattern {
  public:
    enum Component { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };
    static constexpr std::size_t component_count = 8;

    static std::expected<UrlPattern, Error> parse(std::string_view pattern);

    bool matches(const url::Url& url) const;
    // The component's pattern string as the standard writes it ("*", "", "*.example.com").
    const std::string& component(Component which) const { return pattern_strings_[which]; }
    const std::string& text() const { return text_; }

  private:
    // A component's fixed pieces; a wildcard stands between each pair of neighbours, so
    // "a*b" is {"a", "b"}, "*" is {"", ""} and fixed text is a single piece.
    using Pieces = std::vector<std::string>;

    std::string text_;
    std::array<std::string, component_count> pattern_strings_;
    std::array<Pieces, component_count> components_;
};

}  // namespace veltrane::platform
