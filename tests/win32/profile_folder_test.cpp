#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/profile_folder.hpp"

namespace veltrane::platform::win32 {
namespace {

class ProfileFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("veltrane-profile-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};

TEST_F(ProfileFolderTest, IsCreatedWithItsMissingParentsAndKeptWhenThere) {
    const auto local_app_data = root_ / "Users" / "someone" / "AppData" / "Local";
    const auto made = prepare_profile_folder_in(local_app_data, "app.veltrane.desktop");
    ASSERT_TRUE(made.has_value()) << made.error().description;
    EXPECT_EQ(*made, local_app_data / "app.veltrane.desktop");
    EXPECT_TRUE(std::filesystem::is_directory(*made));

    std::ofstream(*made / "Cookies") << "kept";
    const auto again = prepare_profile_folder_in(local_app_data, "app.veltrane.desktop");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(std::filesystem::exists(*again / "Cookies"));
}

TEST_F(ProfileFolderTest, AFileInItsPlaceOrAboveItIsAnError) {
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "app.veltrane.desktop") << "not a folder";
    const auto in_place = prepare_profile_folder_in(root_, "app.veltrane.desktop");
    ASSERT_FALSE(in_place.has_value());
    EXPECT_NE(in_place.error().description.find("app.veltrane.desktop"), std::string::npos);

    const auto below_a_file =
        prepare_profile_folder_in(root_ / "app.veltrane.desktop" / "Local", "app.veltrane.desktop");
    EXPECT_FALSE(below_a_file.has_value());
}

}  // namespace
}  // namespace veltrane::platform::win32
