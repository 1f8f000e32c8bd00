/*
 * Sorts a scheme string into one of the special schemes of the URL Standard, or NotSpecial, and
 * gives each kind its default port. classify_scheme switches on the length first, so each input is
 * compared with at most two names. Matching is exact and case-sensitive, so "HTTP" comes back as
 * NotSpecial.
 */
#pragma once

// The special schemes and their default ports.

#include <cstdint>
#include <string_view>

namespace veltrane::url::detail {

enum class SchemeKind : std::uint8_t { NotSpecial, Http, Https, Ws, Wss, Ftp, File };

inline SchemeKind classify_scheme(std::string_view scheme) {
    switch (scheme.size()) {
        case 2:
            return scheme == "ws" ? SchemeKind::Ws : SchemeKind::NotSpecial;
        case 3:
            if (scheme == "wss")
                return SchemeKind::Wss;
            return scheme == "ftp" ? SchemeKind::Ftp : SchemeKind::NotSpecial;
        case 4:
            if (scheme == "http")
                return SchemeKind::Http;
            return scheme == "file" ? SchemeKind::File : SchemeKind::NotSpecial;
        case 5:
            return scheme == "https" ? SchemeKind::Https : SchemeKind::NotSpecial;
        default:
            return SchemeKind::NotSpecial;
    }
}

inline bool is_special(SchemeKind kind) {
    return kind != SchemeKind::NotSpecial;
}

// The default port, or -1 for schemes without one.
inline int default_port(SchemeKind kind) {
    switch (kind) {
        case SchemeKind::Http:
        case SchemeKind::Ws:
            return 80;
        case SchemeKind::Https:
        case SchemeKind::Wss:
            return 443;
        case SchemeKind::Ftp:
            return 21;
        // File lands here along with NotSpecial, so a file URL is special yet has no default port.
        default:
            return -1;
    }
}

}  // namespace veltrane::url::detail
