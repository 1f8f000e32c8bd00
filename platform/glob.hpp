#pragma once

#include <string>
#include <string_view>

namespace veltrane::platform {

// A shell-style pattern for window and web-view labels: "*" matches any run of characters,
// "?" one character, "[abc]", "[a-z]" and "[!abc]" one character of (or not of) a set, and
// "\" takes the next character literally. A "[" without its "]" stands for itself.
class GlobPattern {
  public:
    explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}

    bool matches(std::string_view text) const;
    const std::string& text() const { return pattern_; }

    friend bool operator==(const GlobPattern&, const GlobPattern&) = default;

  private:
    std::string pattern_;
};

}  // namespace veltrane::platform
