#pragma once

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url_pattern/tokenizer.hpp"
#include "platform/url_pattern/url_pattern.hpp"

namespace veltrane::platform::url_pattern {

// Each component's pattern text as the constructor string gives it, or none when it leaves
// the component out.
using ComponentStrings = std::array<std::optional<std::string>, UrlPattern::component_count>;

// Whether a protocol pattern matches one of the special schemes, or why it is no pattern.
using SpecialProtocolCheck = std::function<std::expected<bool, std::string>(std::string_view)>;

// The URL Pattern Standard's constructor string parser over the input's lenient tokens: finds
// where each component starts and ends, counting escaped and invalid characters as the
// delimiters they stand for ("https://user\:pw@host" has a password).
std::expected<ComponentStrings, std::string> parse_constructor_string(
    std::string_view input, const std::vector<Token>& tokens,
    const SpecialProtocolCheck& protocol_is_special);

}  // namespace veltrane::platform::url_pattern
