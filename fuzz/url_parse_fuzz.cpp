// Parses arbitrary bytes as a URL, without a base, against fixed bases of every kind, and
// against a base taken from the input itself (the part before its first newline, which the
// parser would strip anyway). Every result must read back as itself: parsing its href gives
// the same href, and the components put together again give the href.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.hpp"

namespace {

using veltrane::url::Url;

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::string reassemble(const Url& url) {
    std::string out(url.protocol());
    if (const auto host = url.host_str()) {
        out += "//";
        out += url.username();
        if (!url.password().empty()) {
            out += ':';
            out += url.password();
        }
        if (!url.username().empty() || !url.password().empty())
            out += '@';
        out += url.host();
    } else if (!url.has_opaque_path() && url.path().starts_with("//")) {
        out += "/.";
    }
    out += url.path();
    if (const auto query = url.query()) {
        out += '?';
        out += *query;
    }
    if (const auto fragment = url.fragment()) {
        out += '#';
        out += *fragment;
    }
    return out;
}

void check(const std::expected<Url, veltrane::url::ParseError>& parsed) {
    if (!parsed) {
        require(!veltrane::url::name(parsed.error()).empty());
        return;
    }
    const Url& url = *parsed;
    require(reassemble(url) == url.href());
    require(url.scheme().size() + 1 == url.protocol().size());
    require(url.host().starts_with(url.hostname()));
    require(url.port().empty() == !url.port_number().has_value());
    require(url.search().empty() || url.search() == "?" + std::string(*url.query()));
    require(url.hash().empty() || url.hash() == "#" + std::string(*url.fragment()));
    (void)url.origin();

    const auto again = Url::parse(url.href());
    require(again.has_value() && again->href() == url.href());
}

// Bases of every kind: special with credentials, port, query and fragment; file with a
// drive letter and with a host; non-special with and without a host; an opaque path.
const std::vector<Url>& fixed_bases() {
    static const std::vector<Url> bases = [] {
        std::vector<Url> parsed;
        for (std::string_view text :
             {"https://user:pw@example.com:8080/a/b/c?q=1#f", "file:///C:/dir/file.txt",
              "file://server/share/x", "non-special://host/a/b", "non-special:/a/b",
              "mailto:someone@example.com"})
            parsed.push_back(*Url::parse(text));
        return parsed;
    }();
    return bases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(Url::parse(input));
    for (const Url& base : fixed_bases())
        check(base.join(input));

    const auto newline = input.find('\n');
    if (newline != std::string_view::npos) {
        const auto base = Url::parse(input.substr(0, newline));
        if (base)
            check(base->join(input.substr(newline + 1)));
    }
    return 0;
}
