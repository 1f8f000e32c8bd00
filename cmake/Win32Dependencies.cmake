# Libraries of the Windows build that Debian ships only for Linux, compiled here from Debian's
# own sources: GoogleTest from /usr/src/googletest, Brotli's decoder from the brotli source
# package (fetched once into build/debian-sources), nlohmann-json as it stands (header only).
include_guard(GLOBAL)

set(VELTRANE_DEBIAN_SOURCES ${PROJECT_SOURCE_DIR}/build/debian-sources CACHE PATH
    "Where Debian source packages for the Windows build are unpacked")

# Brotli's decoder.
file(GLOB brotli_dir LIST_DIRECTORIES true ${VELTRANE_DEBIAN_SOURCES}/brotli-*)
if(NOT brotli_dir)
    message(STATUS "Fetching Debian's brotli source package")
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source.sh brotli
                ${VELTRANE_DEBIAN_SOURCES}
        RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0)
        message(FATAL_ERROR "could not fetch the brotli source package")
    endif()
    file(GLOB brotli_dir LIST_DIRECTORIES true ${VELTRANE_DEBIAN_SOURCES}/brotli-*)
endif()
file(GLOB brotli_sources ${brotli_dir}/c/common/*.c ${brotli_dir}/c/dec/*.c)
add_library(veltrane_brotlidec STATIC ${brotli_sources})
target_include_directories(veltrane_brotlidec SYSTEM PUBLIC ${brotli_dir}/c/include)
# The name the Linux build gets from pkg-config.
add_library(PkgConfig::BROTLI ALIAS veltrane_brotlidec)

# nlohmann-json: its headers alone, not the rest of the host's /usr/include. A package
# configuration of our own makes find_package(nlohmann_json) find them.
set(json_root ${CMAKE_BINARY_DIR}/_deps/nlohmann-json)
file(MAKE_DIRECTORY ${json_root}/include)
file(CREATE_LINK /usr/include/nlohmann ${json_root}/include/nlohmann SYMBOLIC)
file(WRITE ${json_root}/nlohmann_jsonConfig.cmake "\
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
    target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
        ${json_root}/include)
endif()
")
set(nlohmann_json_DIR ${json_root} CACHE PATH "nlohmann-json's headers for the Windows build" FORCE)
find_package(nlohmann_json REQUIRED)

# GoogleTest and GoogleMock (targets GTest::gtest, GTest::gmock, GTest::gtest_main).
if(VELTRANE_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
endif()
