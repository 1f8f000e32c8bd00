#include "platform/gtk/profile_folder.hpp"

#include <system_error>

#include <glib.h>

namespace veltrane::platform::gtk {

namespace {

std::unexpected<Error> failure(const std::filesystem::path& folder, const std::string& what) {
    return std::unexpected(
        Error{"cannot use the profile folder \"" + folder.string() + "\": " + what});
}

}  // namespace

std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& data_home, std::string_view identifier) {
    const std::filesystem::path folder = data_home / identifier;
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            return failure(folder, "it exists and is not a folder");
        return folder;
    }
    std::filesystem::create_directories(folder, error);
    if (error)
        return failure(folder, error.message());
    return folder;
}

std::expected<std::filesystem::path, Error> prepare_profile_folder(std::string_view identifier) {
    // GLib follows XDG_DATA_HOME and falls back to ~/.local/share.
    return prepare_profile_folder_in(g_get_user_data_dir(), identifier);
}

}  // namespace veltrane::platform::gtk
