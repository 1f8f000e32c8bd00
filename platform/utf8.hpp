#pragma once

#include <string>
#include <string_view>

namespace veltrane::platform {

// The bytes as UTF-8 text: every ill-formed sequence (each maximal subpart, as the Unicode
// Standard and the WHATWG Encoding Standard count them) becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace veltrane::platform
