// domain_to_ascii over the ICU that Windows 10 (version 1903 and later) ships as icu.dll,
// loaded at run time by name, with the few functions it calls declared here. Where the system
// has no icu.dll (older Windows, Wine), every domain with non-ASCII code points fails with
// IdnaError; all-ASCII hosts never come here.
#include <windows.h>

#include <cstdint>

#include "platform/url/idna.hpp"

namespace veltrane::url {
namespace {

// ICU's C API as icu.dll exports it (unversioned names).
struct IcuIdna;
struct IcuIdnaInfo {
    std::int16_t size = sizeof(IcuIdnaInfo);
    std::int8_t is_transitional_different = 0;
    std::int8_t reserved_b3 = 0;
    std::uint32_t errors = 0;
    std::int32_t reserved_i2 = 0;
    std::int32_t reserved_i3 = 0;
};
using IcuErrorCode = int;
constexpr IcuErrorCode icu_zero_error = 0;
constexpr IcuErrorCode icu_buffer_overflow_error = 15;

using OpenUts46 = IcuIdna* (*)(std::uint32_t options, IcuErrorCode* status);
using NameToAsciiUtf8 = std::int32_t (*)(const IcuIdna* idna, const char* name, std::int32_t length,
                                         char* dest, std::int32_t capacity, IcuIdnaInfo* info,
                                         IcuErrorCode* status);

constexpr std::uint32_t check_bidi = 0x4;
constexpr std::uint32_t check_contextj = 0x8;
constexpr std::uint32_t nontransitional_to_ascii = 0x10;
constexpr std::uint32_t nontransitional_to_unicode = 0x20;

// What ICU reports but the URL Standard's options do not check: hyphen placement
// (CheckHyphens false) and label and name lengths (VerifyDnsLength false).
constexpr std::uint32_t ignored_errors = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20;

struct SystemIcu {
    NameToAsciiUtf8 name_to_ascii = nullptr;
    const IcuIdna* uts46 = nullptr;
};

template <class Function>
Function exported(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const SystemIcu& system_icu() {
    // The UTS #46 object is immutable once made, so one serves every thread; the library
    // stays loaded for the life of the process.
    static const SystemIcu icu = [] {
        SystemIcu loaded;
        HMODULE module = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) {
            return loaded;
        }
        const auto open = exported<OpenUts46>(module, "uidna_openUTS46");
        loaded.name_to_ascii = exported<NameToAsciiUtf8>(module, "uidna_nameToASCII_UTF8");
        if (!open || !loaded.name_to_ascii) {
            return SystemIcu{};
        }
        IcuErrorCode status = icu_zero_error;
        loaded.uts46 = open(
            check_bidi | check_contextj | nontransitional_to_ascii | nontransitional_to_unicode,
            &status);
        return status > icu_zero_error ? SystemIcu{} : loaded;
    }();
    return icu;
}

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
    const SystemIcu& icu = system_icu();
    if (!icu.uts46 || domain.size() > INT32_MAX / 4) {
        return std::unexpected(ParseError::IdnaError);
    }
    std::string result(domain.size() * 2 + 32, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        IcuErrorCode status = icu_zero_error;
        IcuIdnaInfo info;
        const std::int32_t length = icu.name_to_ascii(
            icu.uts46, domain.data(), static_cast<std::int32_t>(domain.size()), result.data(),
            static_cast<std::int32_t>(result.size()), &info, &status);
        if (status == icu_buffer_overflow_error) {
            result.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (status > icu_zero_error || (info.errors & ~ignored_errors) != 0 || length == 0) {
            return std::unexpected(ParseError::IdnaError);
        }
        result.resize(static_cast<std::size_t>(length));
        return result;
    }
    return std::unexpected(ParseError::IdnaError);
}

}  // namespace veltrane::url
