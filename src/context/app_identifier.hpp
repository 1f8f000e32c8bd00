#pragma once

namespace veltrane {

// The application identifier: the name of the single running copy and of the web view's
// profile folder. A constant of its own, since the launcher that claims the running copy on
// Linux takes it before the rest of the program, the context included, is loaded.
inline constexpr char app_identifier[] = "app.veltrane.desktop";

}  // namespace veltrane
