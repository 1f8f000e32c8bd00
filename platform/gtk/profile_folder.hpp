#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::gtk {

// The web view's profile folder: the application identifier inside the user's data folder
// (XDG data home), created with its missing parents when nothing is at that path. An error
// with the file system's text when it cannot be made, something else is in its place, or a
// file cannot be made in it.
std::expected<std::filesystem::path, Error> prepare_profile_folder(std::string_view identifier);

// The same below a given data folder.
std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& data_home, std::string_view identifier);

// Makes a probe file of `bytes` bytes in the folder and removes it again: the system's own
// answer to whether the folder can be written, for root as for anyone. The system's reason
// when it cannot.
std::expected<void, std::string> try_writing_in(const std::filesystem::path& folder,
                                                std::size_t bytes);

}  // namespace veltrane::platform::gtk
