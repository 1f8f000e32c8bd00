#pragma once

// The URL Standard's "domain to ASCII" for domains with non-ASCII code points: UTS #46
// ToASCII, non-transitional, with CheckHyphens false, CheckBidi and CheckJoiners true,
// UseSTD3ASCIIRules false and VerifyDnsLength false; an empty result is a failure.
// The input is the percent-decoded host as bytes; ill-formed UTF-8 decodes to U+FFFD, which
// the mapping disallows. Each platform build supplies one implementation of this function.

#include <expected>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace veltrane::url {

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

}  // namespace veltrane::url
