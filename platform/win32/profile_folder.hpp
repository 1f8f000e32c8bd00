#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::win32 {

// The web view's profile folder: the application identifier inside the user's local
// application-data folder, created with its missing parents when nothing is at that path.
// None when the local application-data folder cannot be determined; an error with the
// file system's text when the folder cannot be made or something else is in its place.
std::expected<std::optional<std::filesystem::path>, Error> prepare_profile_folder(
    std::string_view identifier);

// The same below a given local application-data folder.
std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& local_app_data, std::string_view identifier);

}  // namespace veltrane::platform::win32
