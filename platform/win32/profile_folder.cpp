#include "platform/win32/profile_folder.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <system_error>

#include "platform/win32/wide_text.hpp"

namespace veltrane::platform::win32 {

namespace {

std::optional<std::filesystem::path> local_app_data_folder() {
    wchar_t* folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder) {
        path = std::filesystem::path(folder);
    }
    CoTaskMemFree(folder);
    return path;
}

Error file_system_error(const std::filesystem::path& path, std::string_view text) {
    return Error{to_utf8(path.wstring()) + ": " + std::string(text)};
}

}  // namespace

std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& local_app_data, std::string_view identifier) {
    const std::filesystem::path folder = local_app_data / to_wide(identifier);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return std::unexpected(file_system_error(folder, error.message()));
        }
        return folder;
    }
    if (error) {
        return std::unexpected(file_system_error(folder, error.message()));
    }
    if (!std::filesystem::is_directory(folder, error)) {
        // The runtime would fail on a file where its profile belongs; say so now.
        return std::unexpected(file_system_error(folder, system_error_text(ERROR_DIRECTORY)));
    }
    return folder;
}

std::expected<std::optional<std::filesystem::path>, Error> prepare_profile_folder(
    std::string_view identifier) {
    const auto local_app_data = local_app_data_folder();
    if (!local_app_data) {
        return std::nullopt;
    }
    auto folder = prepare_profile_folder_in(*local_app_data, identifier);
    if (!folder) {
        return std::unexpected(folder.error());
    }
    return *folder;
}

}  // namespace veltrane::platform::win32
