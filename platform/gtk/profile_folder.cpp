#include "platform/gtk/profile_folder.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

namespace veltrane::platform::gtk {

namespace {

std::unexpected<Error> failure(const std::filesystem::path& folder, const std::string& what) {
    return std::unexpected(
        Error{"cannot use the profile folder \"" + folder.string() + "\": " + what});
}

std::string system_reason(int error) {
    return std::generic_category().message(error);
}

}  // namespace

std::expected<void, std::string> try_writing_in(const std::filesystem::path& folder,
                                                std::size_t bytes) {
    const std::filesystem::path probe =
        folder / (".veltrane-write-probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(system_reason(errno));
    int error = 0;
    const std::string block(bytes, '\0');
    for (std::size_t written = 0; written < block.size() && !error;) {
        const ssize_t done = ::write(fd, block.data() + written, block.size() - written);
        if (done < 0)
            error = errno;
        else
            written += static_cast<std::size_t>(done);
    }
    if (::close(fd) != 0 && !error)
        error = errno;
    if (::unlink(probe.c_str()) != 0 && !error)
        error = errno;
    if (error)
        return std::unexpected(system_reason(error));
    return {};
}

std::expected<std::filesystem::path, Error> prepare_profile_folder_in(
    const std::filesystem::path& data_home, std::string_view identifier) {
    const std::filesystem::path folder = data_home / identifier;
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            return failure(folder, "it exists and is not a folder");
    } else {
        std::filesystem::create_directories(folder, error);
        if (error)
            return failure(folder, error.message());
    }
    // The engine keeps its files here: a folder it cannot write to (a read-only mount, another
    // user's folder) would lose every cookie and stored item without a word.
    if (auto written = try_writing_in(folder, 0); !written)
        return failure(folder, written.error());
    return folder;
}

std::expected<std::filesystem::path, Error> prepare_profile_folder(std::string_view identifier) {
    // GLib follows XDG_DATA_HOME and falls back to ~/.local/share.
    return prepare_profile_folder_in(g_get_user_data_dir(), identifier);
}

}  // namespace veltrane::platform::gtk
