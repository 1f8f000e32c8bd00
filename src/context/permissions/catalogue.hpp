#pragma once

#include "src/context/permissions/permission.hpp"

namespace veltrane {

// What a page could be granted of the framework's plugins and of the link opener: the
// umbrella "core" and one manifest per plugin, 337 permissions in all.
PermissionCatalogue build_permission_catalogue();

}  // namespace veltrane
