// Compiles a web content folder into an EmbeddedAssetTable: every file, Brotli-compressed,
// stored under "/" and its path relative to the folder, in a perfect-hash map.
//
//   veltrane_embed_assets <folder> <output.cpp> <function name>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/asset_table_builder.hpp"

namespace {

// The key the program's asset maps are hashed with.
constexpr std::uint64_t map_key = 0xE207DE9EB6020399;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace veltrane::tools;
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <folder> <output.cpp> <function name>\n";
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    std::vector<fs::path> files;
    // Passing error to the constructor and to increment makes a read failure end the loop and set
    // error, instead of throwing.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    if (error) {
        std::cerr << "cannot read " << folder << ": " << error.message() << "\n";
        return 1;
    }

    std::vector<StoredAsset> assets;
    for (const auto& file : files) {
        const std::vector<std::uint8_t> content = read_file(file);
        std::vector<std::uint8_t> compressed = brotli_compress(content);
        // An empty result from brotli_compress is taken as failure, so the whole run stops at the
        // first file that cannot be compressed.
        if (compressed.empty()) {
            std::cerr << "cannot compress " << file << "\n";
            return 1;
        }
        // Keys use forward slashes: folder "site" and file "site/css/a.css" give "/css/a.css".
        assets.push_back(
            {"/" + file.lexically_relative(folder).generic_string(), std::move(compressed)});
    }
    // Sorting by path makes the table independent of the order in which the directory iterator
    // listed the files.
    std::sort(assets.begin(), assets.end(),
              [](const StoredAsset& a, const StoredAsset& b) { return a.path < b.path; });

    std::vector<std::string> paths;
    for (const auto& asset : assets)
        paths.push_back(asset.path);
    // The layout is searched over the sorted paths, so each entry of layout->order is an index
    // into assets.
    auto layout = find_perfect_hash_layout(map_key, paths);
    if (!layout) {
        std::cerr << "cannot build the asset map: " << layout.error() << "\n";
        return 1;
    }
    std::vector<StoredAsset> ordered;
    // Entries are moved out of assets, which is not read again afterwards.
    for (const std::size_t index : layout->order)
        ordered.push_back(std::move(assets[index]));

    const std::string source = asset_table_source(map_key, ordered, layout->displacements, argv[3]);
    const fs::path output = argv[2];
    // The source is written under a ".partial" name first and renamed only after a good write, so
    // an incomplete file never sits under the output name.
    const fs::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out) {
            std::cerr << "cannot write " << partial << "\n";
            return 1;
        }
    }
    // The rename reuses error, which is still clear after the directory walk succeeded.
    fs::rename(partial, output, error);
    if (error) {
        std::cerr << "cannot write " << output << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
