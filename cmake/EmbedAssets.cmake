# veltrane_asset_table(<target> DIR <folder> FUNCTION <name>)
# A static library whose generated source defines `veltrane::EmbeddedAssetTable <name>()`
# over every file of the folder. The generator is the tools folder's veltrane_embed_assets,
# unless VELTRANE_ASSET_GENERATOR names one built elsewhere (a cross build's host tool), with
# VELTRANE_ASSET_GENERATOR_DEPENDS the target that builds it.
include_guard(GLOBAL)

function(veltrane_asset_table target)
    cmake_parse_arguments(ARG "" "DIR;FUNCTION" "" ${ARGN})
    if(VELTRANE_ASSET_GENERATOR)
        set(generator ${VELTRANE_ASSET_GENERATOR})
        set(generator_depends ${VELTRANE_ASSET_GENERATOR_DEPENDS})
    else()
        set(generator $<TARGET_FILE:veltrane_embed_assets>)
        set(generator_depends veltrane_embed_assets)
    endif()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_DIR}/*)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${generator} ${ARG_DIR} ${output} ${ARG_FUNCTION}
        DEPENDS ${generator_depends} ${inputs}
        COMMENT "Embedding ${ARG_DIR}"
        VERBATIM)
    add_library(${target} STATIC ${output})
    target_link_libraries(${target} PUBLIC veltrane_core)
endfunction()
