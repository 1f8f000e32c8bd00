#include "platform/gtk/downloads.hpp"

#include <string>
#include <system_error>

namespace veltrane::platform::gtk {

namespace {

std::filesystem::path downloads_folder() {
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    const std::filesystem::path folder = downloads_folder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The engine refuses to write over a file, so a name taken in the meantime fails the
    // download instead of replacing what is there.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, free_download_path(folder, suggested_name).c_str());
    return TRUE;
}

void watch_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

}  // namespace

void save_downloads_in_user_folder(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(watch_download), nullptr);
}

std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         std::string_view suggested_name) {
    std::filesystem::path name = std::filesystem::path(suggested_name).filename();
    if (name.empty() || name == "." || name == "..")
        name = "download";
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    std::filesystem::path candidate = folder / name;
    std::error_code ignored;
    for (int number = 1;
         std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)); ++number) {
        candidate = folder / (stem + " (" + std::to_string(number) + ")" + extension);
    }
    return candidate;
}

}  // namespace veltrane::platform::gtk
