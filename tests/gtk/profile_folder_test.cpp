#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/gtk/profile_folder.hpp"

namespace veltrane::platform::gtk {
namespace {

namespace fs = std::filesystem;

class ProfileFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("veltrane-profile-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write_file(const fs::path& path) { std::ofstream(path) << "in the way\n"; }

    fs::path root_;
};

TEST_F(ProfileFolderTest, CreatesTheFolderWithItsMissingParents) {
    const fs::path data_home = root_ / "home" / ".local" / "share";
    auto folder = prepare_profile_folder_in(data_home, "app.veltrane.desktop");
    ASSERT_TRUE(folder) << folder.error().description;
    EXPECT_EQ(*folder, data_home / "app.veltrane.desktop");
    EXPECT_TRUE(fs::is_directory(*folder));
}

TEST_F(ProfileFolderTest, KeepsAFolderThatIsAlreadyThere) {
    fs::create_directories(root_ / "app.veltrane.desktop");
    write_file(root_ / "app.veltrane.desktop" / "cookies.sqlite");
    auto folder = prepare_profile_folder_in(root_, "app.veltrane.desktop");
    ASSERT_TRUE(folder) << folder.error().description;
    EXPECT_TRUE(fs::exists(*folder / "cookies.sqlite"));
}

TEST_F(ProfileFolderTest, FailsWithoutTouchingWhatStandsInTheWay) {
    struct Case {
        const char* name;
        fs::path data_home;
        fs::path blocker;
        const char* message;
    };
    const Case cases[] = {
        {"file at the profile path", root_, root_ / "app.veltrane.desktop", "not a folder"},
        {"file as a parent", root_ / "blocker" / "share", root_ / "blocker", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.blocker);
        auto folder = prepare_profile_folder_in(c.data_home, "app.veltrane.desktop");
        ASSERT_FALSE(folder);
        EXPECT_NE(folder.error().description.find(c.message), std::string::npos)
            << folder.error().description;
        EXPECT_TRUE(fs::is_regular_file(c.blocker));
        fs::remove(c.blocker);
    }
}

TEST_F(ProfileFolderTest, AFolderThatCannotBeWrittenIsRefusedWithTheSystemsReason) {
    // /sys is a folder that nobody, root included, may make files in.
    auto folder = prepare_profile_folder_in("/", "sys");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().description,
              "cannot use the profile folder \"/sys\": Permission denied");
    if (::geteuid() != 0) {
        // Root writes whatever the permission bits say; anyone else is held to them.
        fs::create_directories(root_ / "app.veltrane.desktop");
        fs::permissions(root_ / "app.veltrane.desktop",
                        fs::perms::owner_read | fs::perms::owner_exec);
        folder = prepare_profile_folder_in(root_, "app.veltrane.desktop");
        fs::permissions(root_ / "app.veltrane.desktop", fs::perms::owner_all);
        ASSERT_FALSE(folder);
        EXPECT_NE(folder.error().description.find("Permission denied"), std::string::npos);
    }
}

TEST_F(ProfileFolderTest, TheWriteProbeLeavesNothingBehind) {
    ASSERT_TRUE(try_writing_in(root_, 4096));
    ASSERT_TRUE(try_writing_in(root_, 0));
    EXPECT_TRUE(fs::is_empty(root_));
    EXPECT_EQ(try_writing_in(root_ / "missing", 4096).error(), "No such file or directory");
}

}  // namespace
}  // namespace veltrane::platform::gtk
