#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/error.hpp"
#include "platform/url/url.hpp"

namespace veltrane {

// The base address's host as the navigation policy compares it: the parser's serialisation,
// without port or user information; empty for a base without a host.
std::string app_host_of(const url::Url& base);
// The dashboard of the hosted application: "/dashboard" resolved against the base address,
// so the base's path, query and fragment are replaced and its origin stays.
std::expected<url::Url, url::ParseError> resolve_start_address(const url::Url& base);

// The setup step: creates the window "main" on the dashboard of the build's VELTRANE_URL,
// with the navigation policy on both of its hooks. A base address that does not parse ends
// the program.
std::expected<void, platform::Error> create_main_window(platform::App& app);
// The same for any base address text.
std::expected<void, platform::Error> create_main_window_for_base(platform::App& app,
                                                                 std::string_view base_text);

}  // namespace veltrane
