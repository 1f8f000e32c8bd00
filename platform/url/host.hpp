#pragma once

// The URL Standard's host parser and host serialiser.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace veltrane::url::detail {

// Parses input as the host of a URL (special: of a special scheme) and appends the host's
// serialisation to out. Leaves out as it was on failure.
std::expected<void, ParseError> append_host(std::string& out, std::string_view input, bool special);

std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
void append_ipv4(std::string& out, std::uint32_t address);
void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address);

}  // namespace veltrane::url::detail
