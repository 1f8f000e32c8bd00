#include "platform/asset_protocol.hpp"

#include <algorithm>

#include "platform/url/url.hpp"
#include "platform/utf8.hpp"

namespace veltrane::platform {

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The HTML patterns of the WHATWG MIME Sniffing Standard: after any white space, one of these
// tags (in any letter case) followed by a space or ">".
bool looks_like_html(std::string_view text) {
    const auto start = text.find_first_not_of("\t\n\f\r ");
    if (start == std::string_view::npos)
        return false;
    text.remove_prefix(start);
    for (const std::string_view tag :
         {"<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font",
          "<table", "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<!--"}) {
        if (text.size() <= tag.size())
            continue;
        const bool same = std::equal(tag.begin(), tag.end(), text.begin(),
                                     [](char t, char c) { return t == ascii_lower(c); });
        const char next = text[tag.size()];
        if (same && (next == ' ' || next == '>'))
            return true;
    }
    return false;
}

std::string content_type(std::string_view request_path, const std::vector<std::uint8_t>& body) {
    if (request_path.ends_with(".svg"))
        return "image/svg+xml";
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (looks_like_html(text))
        return "text/html";
    return "application/octet-stream";
}

}  // namespace

std::string asset_request_path(std::string_view request_url) {
    std::string_view address = request_url.substr(0, request_url.find_first_of("?#"));
    std::string_view path;
    if (address.starts_with(local_origin))
        path = address.substr(local_origin.size());
    if (path.ends_with('/'))
        path.remove_suffix(1);
    return to_valid_utf8(url::percent_decode(path));
}

std::string asset_key(std::string_view path) {
    std::string key = "/";
    key.reserve(path.size() + 1);
    for (const char c : path)
        key.push_back(c == '\\' ? '/' : c);
    return key;
}

std::array<std::string, 4> asset_keys(std::string_view request_path) {
    std::string path = request_path.empty() ? "index.html" : std::string(request_path);
    if (!request_path.empty() && path.starts_with('/'))
        path.erase(0, 1);
    return {asset_key(path), asset_key(path + ".html"), asset_key(path + "/index.html"),
            asset_key("index.html")};
}

std::optional<AssetResponse> serve_asset(const Assets& assets, std::string_view request_url) {
    const std::string path = asset_request_path(request_url);
    for (const std::string& key : asset_keys(path)) {
        if (auto body = assets.get(key)) {
            std::string mime_type = content_type(path, *body);
            return AssetResponse{std::move(*body), std::move(mime_type)};
        }
    }
    return std::nullopt;
}

}  // namespace veltrane::platform
