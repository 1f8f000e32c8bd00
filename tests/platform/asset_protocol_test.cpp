#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/asset_protocol.hpp"
#include "src/context/embedded_assets.hpp"

namespace veltrane::platform {
namespace {

// Assets held in a plain map, to see which keys the protocol asks for.
class MapAssets : public Assets {
  public:
    explicit MapAssets(std::map<std::string, std::string> content) : content_(std::move(content)) {}
    void setup(App&) override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        const auto it = content_.find(std::string(key));
        if (it == content_.end())
            return std::nullopt;
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
        return {};
    }
    std::vector<CspHash> csp_hashes(std::string_view) const override { return {}; }

  private:
    std::map<std::string, std::string> content_;
};

std::string body_text(const AssetResponse& response) {
    return {response.body.begin(), response.body.end()};
}

TEST(AssetProtocol, FormsTheKeysToTry) {
    struct Case {
        std::string url;
        std::string first_key;
    };
    const Case cases[] = {
        {"veltrane://localhost", "/index.html"},
        {"veltrane://localhost/", "/index.html"},
        {"veltrane://localhost/app/settings", "/app/settings"},
        {"veltrane://localhost/app/settings/", "/app/settings"},
        {"veltrane://localhost/app//settings//", "/app//settings/"},
        {"veltrane://localhost/page?q=1#top", "/page"},
        {"veltrane://localhost/page#top?q=1", "/page"},
        {"veltrane://localhost/?q=/x", "/index.html"},
        {"veltrane://localhost/../../etc/passwd", "/../../etc/passwd"},
        {"veltrane://localhost/./a/../b", "/./a/../b"},
        {"veltrane://localhost/a\\b\\c.js", "/a/b/c.js"},
        {"veltrane://localhost/%2e%2e%2Fsecret", "/../secret"},
        {"veltrane://localhost/a%20b%3Fc", "/a b?c"},
        {"veltrane://localhost/caf%C3%A9", "/caf\xC3\xA9"},
        {"veltrane://localhost/bad%FF%zz%4", "/bad\xEF\xBF\xBD%zz%4"},
        {"veltrane://localhost/%2F", "//"},
        {"https://app.example.com/dashboard", "/index.html"},
        {"", "/index.html"},
    };
    for (const auto& c : cases) {
        const auto keys = asset_keys(asset_request_path(c.url));
        EXPECT_EQ(keys[0], c.first_key) << c.url;
        EXPECT_EQ(keys[1], c.first_key + ".html") << c.url;
        EXPECT_EQ(keys[2], c.first_key + "/index.html") << c.url;
        EXPECT_EQ(keys[3], "/index.html") << c.url;
    }
}

TEST(AssetProtocol, ServesTheFirstKeyThatIsPresent) {
    const MapAssets assets({{"/about.html", "<p>about</p>"},
                            {"/docs/index.html", "<html>docs</html>"},
                            {"/docs", "docs exactly"},
                            {"/index.html", "<!doctype html>home"}});
    struct Case {
        std::string url;
        std::string body;
    };
    const Case cases[] = {
        {"veltrane://localhost/about", "<p>about</p>"},
        {"veltrane://localhost/about.html", "<p>about</p>"},
        {"veltrane://localhost/docs", "docs exactly"},
        {"veltrane://localhost/docs/", "docs exactly"},
        {"veltrane://localhost/docs/index.html", "<html>docs</html>"},
        {"veltrane://localhost/nothing/here", "<!doctype html>home"},
    };
    for (const auto& c : cases) {
        const auto response = serve_asset(assets, c.url);
        ASSERT_TRUE(response.has_value()) << c.url;
        EXPECT_EQ(body_text(*response), c.body) << c.url;
    }
    EXPECT_FALSE(serve_asset(MapAssets(std::map<std::string, std::string>{{"/a", "x"}}),
                             "veltrane://localhost/b")
                     .has_value());
}

TEST(AssetProtocol, EveryPathOfTheLocalOriginGetsTheLoadingPage) {
    const EmbeddedAssetTable table = embedded_asset_table();
    const std::string page(reinterpret_cast<const char*>(table.get("/index.html")->data()), 252);
    struct Case {
        std::string url;
        std::string mime_type;
    };
    const Case cases[] = {
        {"veltrane://localhost", "text/html"},
        {"veltrane://localhost/", "text/html"},
        {"veltrane://localhost/index.html", "text/html"},
        {"veltrane://localhost/no/such/asset.js", "text/html"},
        {"veltrane://localhost/search?q=a#results", "text/html"},
        {"veltrane://localhost/..\\..\\windows", "text/html"},
        {"veltrane://localhost/logo.svg", "image/svg+xml"},
        {"veltrane://localhost/icons/logo.svg?v=2#x", "image/svg+xml"},
        {"veltrane://localhost/logo%2Esvg", "image/svg+xml"},
    };
    for (const auto& c : cases) {
        const auto response = serve_asset(table, c.url);
        ASSERT_TRUE(response.has_value()) << c.url;
        EXPECT_EQ(body_text(*response), page) << c.url;
        EXPECT_EQ(response->mime_type, c.mime_type) << c.url;
    }
}

TEST(AssetProtocol, ContentThatIsNotHtmlGetsTheGenericType) {
    const MapAssets assets({{"/data.bin", "\x89PNG"},
                            {"/notes.txt", "<paragraph>"},
                            {"/page", "\n\t <P>x</P>"},
                            {"/comment", "<!-- c -->"}});
    EXPECT_EQ(serve_asset(assets, "veltrane://localhost/data.bin")->mime_type,
              "application/octet-stream");
    EXPECT_EQ(serve_asset(assets, "veltrane://localhost/notes.txt")->mime_type,
              "application/octet-stream");
    EXPECT_EQ(serve_asset(assets, "veltrane://localhost/page")->mime_type, "text/html");
    EXPECT_EQ(serve_asset(assets, "veltrane://localhost/comment")->mime_type, "text/html");
}

}  // namespace
}  // namespace veltrane::platform
