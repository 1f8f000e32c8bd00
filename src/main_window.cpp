#include "src/main_window.hpp"

#include <utility>

#include "platform/fatal.hpp"
#include "src/navigation.hpp"

#ifndef VELTRANE_URL
#error "VELTRANE_URL must be defined by the build"
#endif

namespace veltrane {

namespace {

constexpr std::string_view build_base_address = VELTRANE_URL;

}  // namespace

std::string app_host_of(const url::Url& base) {
    return std::string(base.host_str().value_or(""));
}

std::expected<url::Url, url::ParseError> resolve_start_address(const url::Url& base) {
    return base.join("/dashboard");
}

std::expected<void, platform::Error> create_main_window(platform::App& app) {
    return create_main_window_for_base(app, build_base_address);
}

std::expected<void, platform::Error> create_main_window_for_base(platform::App& app,
                                                                 std::string_view base_text) {
    auto base = url::Url::parse(base_text);
    if (!base) {
        platform::fatal_stop("VELTRANE_URL must be a valid URL", url::name(base.error()));
    }
    std::string app_host = app_host_of(*base);
    GuardState navigation_state{app.handle().clone(), app_host};
    GuardState new_window_state{app.handle().clone(), std::move(app_host)};

    // Only a base with an opaque path (mailto:, data:) cannot take a path-absolute reference.
    auto start = resolve_start_address(*base);
    if (!start) {
        return std::unexpected(platform::Error{std::string(url::describe(start.error()))});
    }

    platform::WebviewWindowBuilder builder(app.handle(), "main", std::move(*start));
    builder.title("Veltrane")
        .inner_size(1280, 820)
        .min_inner_size(900, 600)
        .center()
        .on_navigation(NavigationGuard{std::move(navigation_state)})
        .on_new_window(NewWindowGuard{std::move(new_window_state)});
    auto window = std::move(builder).build();
    if (!window) {
        return std::unexpected(std::move(window.error()));
    }
    // The framework keeps the window under its label; this handle is not needed.
    return {};
}

}  // namespace veltrane
