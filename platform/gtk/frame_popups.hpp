#pragma once

#include <expected>
#include <filesystem>

#include <webkit2/webkit2.h>

#include "platform/error.hpp"

namespace veltrane::platform::gtk {

// A rule for the engine: a script in any frame but the top one opens no window. The engine
// knows which frame calls window.open; nothing tells a frame's own click from the user's click
// on the top page that the frame's script runs inside (a blur or unload handler), so a frame
// loses. Compiled into `store_folder`, where the engine keeps its compiled rules.
std::expected<WebKitUserContentFilter*, Error> compile_frame_popup_rule(
    const std::filesystem::path& store_folder);

}  // namespace veltrane::platform::gtk
