#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gtk/downloads.hpp"

namespace veltrane::platform::gtk {
namespace {

namespace fs = std::filesystem;

TEST(FreeDownloadPath, NumbersTheNameUntilItIsFreeAndKeepsTheFolder) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("veltrane-downloads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* taken : {"invoice.pdf", "invoice (1).pdf", "report", "archive.tar.gz"})
        std::ofstream(folder / taken) << "taken\n";
    fs::create_symlink(folder / "nowhere", folder / "dangling.txt");

    struct Case {
        const char* suggested;
        const char* expected;
    };
    const Case cases[] = {
        {"export.csv", "export.csv"},
        {"invoice.pdf", "invoice (2).pdf"},
        {"report", "report (1)"},
        {"archive.tar.gz", "archive.tar (1).gz"},
        {"dangling.txt", "dangling (1).txt"},
        {"../../etc/passwd", "passwd"},
        {"sub/dir/name.txt", "name.txt"},
        {"", "download"},
        {"..", "download"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(free_download_path(folder, c.suggested), folder / c.expected);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace veltrane::platform::gtk
