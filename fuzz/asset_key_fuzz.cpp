// The asset protocol turns any address the web view asks for into asset keys: every address
// must give well-formed keys under "/", and with the program's table every one is answered
// with the loading page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/asset_protocol.hpp"
#include "platform/utf8.hpp"
#include "src/context/embedded_assets.hpp"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrane::platform;
    static const veltrane::EmbeddedAssetTable table = veltrane::embedded_asset_table();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string path = asset_request_path(input);
    require(to_valid_utf8(path) == path);
    const auto keys = asset_keys(path);
    for (const auto& key : keys) {
        require(key.starts_with('/'));
        require(key.find('\\') == std::string::npos);
    }
    require(keys[3] == "/index.html");

    // Also reach the protocol on the local origin, whatever the input starts with.
    for (const std::string& url :
         {std::string(input), std::string(local_origin) + "/" + std::string(input)}) {
        const auto response = serve_asset(table, url);
        require(response.has_value() && response->body.size() == 252);
        require(response->mime_type == "text/html" || response->mime_type == "image/svg+xml");
    }
    return 0;
}
