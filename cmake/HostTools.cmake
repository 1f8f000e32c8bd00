# A cross build runs its generators on the build machine: the tools folder is configured and
# built as a project of its own with the host's compiler, and the asset table uses its result.
include_guard(GLOBAL)
include(ExternalProject)

set(host_tools ${CMAKE_BINARY_DIR}/_host-tools)
ExternalProject_Add(veltrane_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${host_tools}/build
    INSTALL_DIR ${host_tools}/install
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    # Rebuilt (quickly, by its own build) whenever the program is, so that edits reach it.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_tools}/install/bin/veltrane_embed_assets)

set(VELTRANE_ASSET_GENERATOR ${host_tools}/install/bin/veltrane_embed_assets)
set(VELTRANE_ASSET_GENERATOR_DEPENDS veltrane_host_tools)
