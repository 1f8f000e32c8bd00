#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veltrane::platform::url_pattern {

// The URL Pattern Standard's encoding callbacks: each canonicalises one run of a component's
// fixed text the way the URL Standard canonicalises that component of a URL, so that the
// pattern compares with what a parsed URL holds, or says why the text can be no part of one.
// The input is valid UTF-8; the result is ASCII.
using Canonical = std::expected<std::string, std::string>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
Canonical canonicalize_port(std::string_view value);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

}  // namespace veltrane::platform::url_pattern
