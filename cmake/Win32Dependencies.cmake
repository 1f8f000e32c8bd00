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

# nlohmann-json: its headers alone, not the rest of the host's /usr/include.
set(json_include ${CMAKE_BINARY_DIR}/_deps/nlohmann-json/include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK /usr/include/nlohmann ${json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_include})

# GoogleTest and GoogleMock (targets GTest::gtest, GTest::gmock, GTest::gtest_main).
if(VELTRANE_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
endif()
