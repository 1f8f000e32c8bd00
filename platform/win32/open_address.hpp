#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::win32 {

// Hands the address (UTF-8) to ShellExecuteW's "open": to the default handler of its scheme,
// or to the named application; an error says why the system refused.
std::expected<void, Error> open_address(std::string_view address,
                                        std::optional<std::string_view> with);

}  // namespace veltrane::platform::win32
