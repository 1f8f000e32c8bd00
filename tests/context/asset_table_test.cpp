#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "src/context/embedded_assets.hpp"
#include "tools/asset_table_builder.hpp"

namespace veltrane {

EmbeddedAssetTable fixture_asset_table();

namespace {

constexpr std::uint64_t map_key = 0xE207DE9EB6020399;

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string source_file(const std::string& relative) {
    std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string loading_page =
    "<!doctype html>\r\n"
    "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Veltrane</title></head>\r\n"
    "<body style=\"font-family:system-ui;display:grid;place-items:center;min-height:100vh;"
    "margin:0;color:#52525b\">\r\n"
    "<p>Loading Veltrane&hellip;</p>\r\n"
    "</body></html>\r\n";

TEST(EmbeddedAssets, LoadingPageIsTheFiveLinesInTwoBuffersOfTheirOwn) {
    ASSERT_EQ(loading_page.size(), 252u);
    EXPECT_EQ(source_file("dist/index.html"), loading_page);

    const EmbeddedAssetTable table = embedded_asset_table();
    auto first = table.get("/index.html");
    auto second = table.get("/index.html");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(text_of(*first), loading_page);
    EXPECT_EQ(*first, *second);
    EXPECT_NE(first->data(), second->data());
}

TEST(EmbeddedAssets, OnlyTheExactStoredPathIsFound) {
    const EmbeddedAssetTable table = embedded_asset_table();
    for (const std::string key : {"index.html", "/Index.html", "/INDEX.HTML", "/index.html/",
                                  "//index.html", "/index.htm", ""}) {
        EXPECT_FALSE(table.get(key).has_value()) << key;
    }
    EXPECT_FALSE(table.get(std::string("/index.html\0", 12)).has_value());
}

TEST(EmbeddedAssets, IterYieldsTheOneStoredStreamUnchanged) {
    const EmbeddedAssetTable table = embedded_asset_table();
    const auto entries = table.iter();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "/index.html");
    EXPECT_EQ(entries[0].second.data(), table.assets.entries[0].second.data());
    EXPECT_EQ(entries[0].second.size(), table.assets.entries[0].second.size());
    // Stream header: a 22-bit window, then a first meta-block that is the last and not empty.
    ASSERT_FALSE(entries[0].second.empty());
    EXPECT_EQ(entries[0].second[0] & 0x3F, 0x1B);
}

TEST(EmbeddedAssets, TableHoldsOnePairAndNoContentSecurityHashes) {
    const EmbeddedAssetTable table = embedded_asset_table();
    EXPECT_EQ(table.assets.key, map_key);
    ASSERT_EQ(table.assets.displacements.size(), 1u);
    EXPECT_EQ(table.assets.displacements[0].d1, 0u);
    EXPECT_EQ(table.assets.displacements[0].d2, 0u);
    EXPECT_TRUE(table.global_hashes.empty());
    EXPECT_EQ(table.html_hashes.key, map_key);
    EXPECT_TRUE(table.html_hashes.displacements.empty());
    EXPECT_TRUE(table.html_hashes.entries.empty());
    EXPECT_TRUE(table.csp_hashes("/index.html").empty());
    EXPECT_TRUE(table.csp_hashes("/other.html").empty());
}

TEST(EmbeddedAssets, MalformedOrTruncatedStreamsAreAbsent) {
    const auto stored = embedded_asset_table().assets.entries[0].second;
    const std::vector<std::uint8_t> truncated(stored.begin(), stored.end() - 3);
    std::vector<std::uint8_t> trailing(stored.begin(), stored.end());
    trailing.push_back(0);
    const std::vector<std::uint8_t> garbage{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t>* streams[] = {&truncated, &trailing, &garbage, &empty};
    for (const auto* stream : streams) {
        const platform::Displacement pair[] = {{0, 0}};
        const EmbeddedAssetTable::AssetMap::Entry entry[] = {{"/index.html", *stream}};
        const EmbeddedAssetTable table({map_key, pair, entry}, {}, {map_key, {}, {}});
        EXPECT_FALSE(table.get("/index.html").has_value()) << stream->size() << " bytes";
    }
}

TEST(EmbeddedAssets, AMapWithoutDisplacementPairsFindsNothing) {
    const auto stored = embedded_asset_table().assets.entries[0].second;
    const EmbeddedAssetTable::AssetMap::Entry entry[] = {{"/index.html", stored}, {"", stored}};
    const EmbeddedAssetTable table({map_key, {}, entry}, {}, {map_key, {}, {}});
    for (const std::string key : {"/index.html", "", "index.html"}) {
        EXPECT_FALSE(table.get(key).has_value()) << key;
    }
}

TEST(EmbeddedAssets, CspHashesGiveTheGlobalOnesThenThePagesOwn) {
    const std::string paths[] = {"/a.html", "/b.html", "/c.html"};
    const auto layout = tools::find_perfect_hash_layout(map_key, paths);
    ASSERT_TRUE(layout.has_value()) << layout.error();

    using Csp = platform::CspHash;
    const Csp global[] = {{Csp::Directive::Script, "'sha256-global'"}};
    const Csp a[] = {{Csp::Directive::Style, "'sha256-a'"}};
    const Csp b[] = {{Csp::Directive::Script, "'sha256-b1'"},
                     {Csp::Directive::Style, "'sha256-b2'"}};
    const std::span<const Csp> own[] = {a, b, {}};
    std::vector<EmbeddedAssetTable::CspHashMap::Entry> entries;
    for (const std::size_t index : layout->order)
        entries.emplace_back(paths[index], own[index]);
    const EmbeddedAssetTable table({map_key, {}, {}}, global,
                                   {map_key, layout->displacements, entries});

    const auto for_b = table.csp_hashes("/b.html");
    ASSERT_EQ(for_b.size(), 3u);
    EXPECT_EQ(for_b[0].source, "'sha256-global'");
    EXPECT_EQ(for_b[1].source, "'sha256-b1'");
    EXPECT_EQ(for_b[2].directive, Csp::Directive::Style);
    EXPECT_EQ(table.csp_hashes("/a.html").size(), 2u);
    EXPECT_EQ(table.csp_hashes("/c.html").size(), 1u);
    EXPECT_EQ(table.csp_hashes("/d.html").size(), 1u);
}

// The generator run by the build over a folder of several files, nested folders, an empty
// file and a name with a space.
TEST(AssetGenerator, EveryFileOfTheFolderIsFoundUnderItsOwnPath) {
    const EmbeddedAssetTable table = fixture_asset_table();
    const std::string files[] = {"index.html",    "app.js",    "css/site.css",
                                 "img/logo.svg",  "empty.txt", "docs/guide/index.html",
                                 "with space.txt"};
    EXPECT_EQ(table.iter().size(), std::size(files));
    EXPECT_EQ(table.assets.key, map_key);
    for (const auto& file : files) {
        auto content = table.get("/" + file);
        ASSERT_TRUE(content.has_value()) << file;
        EXPECT_EQ(text_of(*content), source_file("tests/context/fixtures/web/" + file)) << file;
    }
    for (const std::string missing : {"/css", "/css/", "css/site.css", "/app.js ", "/missing"}) {
        EXPECT_FALSE(table.get(missing).has_value()) << missing;
    }
}

TEST(AssetGenerator, SearchPlacesEveryKeyOfALargeMapInAnEntryOfItsOwn) {
    std::vector<std::string> keys;
    for (int i = 0; i < 500; ++i)
        keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
    const auto layout = tools::find_perfect_hash_layout(map_key, keys);
    ASSERT_TRUE(layout.has_value()) << layout.error();
    EXPECT_EQ(layout->displacements.size(), 100u);

    std::vector<platform::PerfectHashMap<int>::Entry> entries;
    for (const std::size_t index : layout->order) {
        entries.emplace_back(keys[index], static_cast<int>(index));
    }
    const platform::PerfectHashMap<int> map{map_key, layout->displacements, entries};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int* found = map.find(keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(*found, static_cast<int>(i));
    }
    EXPECT_EQ(map.find("/assets/chunk-500.js"), nullptr);
}

TEST(AssetGenerator, SearchRefusesDuplicateKeysAndHandlesNone) {
    const std::string twice[] = {"/a", "/a"};
    EXPECT_FALSE(tools::find_perfect_hash_layout(map_key, twice).has_value());
    const auto none = tools::find_perfect_hash_layout(map_key, {});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->displacements.empty());
    EXPECT_TRUE(none->order.empty());
}

}  // namespace
}  // namespace veltrane
