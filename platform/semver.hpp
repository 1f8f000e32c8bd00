#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace veltrane::platform {

// A version after Semantic Versioning 2.0.0. The pre-release and build metadata keep their
// dot-separated identifiers as written; each is empty when the version has none.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build_metadata;

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct SemverError {
    std::string description;
};

// Parses "MAJOR.MINOR.PATCH[-PRE-RELEASE][+BUILD]" with nothing before or after it.
std::expected<SemanticVersion, SemverError> parse_semantic_version(std::string_view text);

}  // namespace veltrane::platform
