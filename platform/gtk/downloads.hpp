#pragma once

#include <filesystem>
#include <string_view>

#include <webkit2/webkit2.h>

namespace veltrane::platform::gtk {

// Every download of the context goes into the user's Downloads folder under the name the
// server suggests, numbered when a file of that name is already there.
void save_downloads_in_user_folder(WebKitWebContext* context);

// The first free path in `folder` for the suggested name: "name.ext", then "name (1).ext",
// "name (2).ext" and so on. Only the last part of the suggestion counts.
std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         std::string_view suggested_name);

}  // namespace veltrane::platform::gtk
