#pragma once

#include "src/context/asset_table.hpp"

namespace veltrane {

// The table of the program's web content (the dist folder), generated when it is built.
EmbeddedAssetTable embedded_asset_table();

}  // namespace veltrane
