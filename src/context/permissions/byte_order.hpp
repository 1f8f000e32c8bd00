#pragma once

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace veltrane {

// Orders text keys byte by byte as unsigned values, a proper prefix first, so that "allow-"
// entries come before "deny-" entries and "allow-set-icon" before "allow-set-icon-as-template"
// whatever the platform's char signedness. Transparent, so maps can be searched with views.
struct ByteOrder {
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        // memcmp compares as unsigned char; an empty view may carry a null pointer.
        const int prefix = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
        return prefix != 0 ? prefix < 0 : a.size() < b.size();
    }
};

// An ordered map keyed by text in byte order.
template <class Value>
using TextMap = std::map<std::string, Value, ByteOrder>;

}  // namespace veltrane
