#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::gtk {

// The web view's profile folder: the application identifier inside the user's data folder
// (XDG data home), created with its missing parents when nothing is at that path. An error
// with the file system's text when it cannot be made or something else is in its place.
std::expected<std::filesystem::path, Error> prepare_profile_folder(std::string_view identifier);

// The same below a given data folder.
std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& data_home, std::string_view identifier);

}  // namespace veltrane::platform::gtk
