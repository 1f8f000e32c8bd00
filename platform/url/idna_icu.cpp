// domain_to_ascii through ICU's UTS #46 implementation (C API, so that builds with another
// C++ standard library than ICU's can use it).
#include <unicode/uidna.h>

#include "platform/url/idna.hpp"

namespace veltrane::url {
namespace {

const UIDNA* uts46() {
    // ICU's UTS #46 objects are immutable once made, so one serves every thread.
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UIDNA* made =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return instance;
}

// What ICU reports but the URL Standard's options do not check: hyphen placement
// (CheckHyphens false) and label and name lengths (VerifyDnsLength false).
constexpr uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
    const UIDNA* idna = uts46();
    if (idna == nullptr || domain.size() > INT32_MAX / 4)
        return std::unexpected(ParseError::IdnaError);
    std::string result(domain.size() * 2 + 32, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = uidna_nameToASCII_UTF8(
            idna, domain.data(), static_cast<int32_t>(domain.size()), result.data(),
            static_cast<int32_t>(result.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0 || length == 0)
            return std::unexpected(ParseError::IdnaError);
        result.resize(static_cast<std::size_t>(length));
        return result;
    }
    return std::unexpected(ParseError::IdnaError);
}

}  // namespace veltrane::url
