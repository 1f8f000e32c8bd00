# Shared build helpers.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING AND WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/Win32Dependencies.cmake)
elseif(VELTRANE_TESTS)
    find_package(GTest REQUIRED)
endif()
if(VELTRANE_TESTS)
    include(GoogleTest)
endif()

# veltrane_unit_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest program; each of its tests becomes a CTest test, labelled "unit"
# unless other labels are given.
function(veltrane_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VELTRANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        # Under Wine a launch takes up to a second, more while many start at once.
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# veltrane_program(<name> <backend library>)
# The program: the shell's entry over a backend. On Windows it is a windowed program that
# carries the executable's resources (icon group, version block, manifest). With GTK it is a
# launcher linked against GIO alone (veltrane_launcher) and, beside it, the module
# <name>-backend.so that holds the shell and the backend, which the launcher loads only when
# this copy keeps running.
function(veltrane_program name backend)
    set(shell ${PROJECT_SOURCE_DIR}/src/shell.cpp)
    if(VELTRANE_TEST_HOOKS)
        list(APPEND shell ${PROJECT_SOURCE_DIR}/src/test_faults.cpp)
    endif()
    if(VELTRANE_BACKEND STREQUAL "gtk")
        add_library(${name}_backend MODULE ${PROJECT_SOURCE_DIR}/src/module_main.cpp ${shell})
        set_target_properties(${name}_backend PROPERTIES PREFIX "" OUTPUT_NAME ${name}-backend
            CXX_VISIBILITY_PRESET hidden)
        target_link_libraries(${name}_backend PRIVATE
            veltrane_core veltrane_assets ${backend} veltrane_backend_entry)
        # Only the entry is exported: the libraries inside keep their symbols to themselves.
        target_link_options(${name}_backend PRIVATE -Wl,--exclude-libs,ALL)
        add_executable(${name})
        target_link_libraries(${name} PRIVATE veltrane_launcher veltrane_oom)
        add_dependencies(${name} ${name}_backend)
        return()
    endif()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/src/main.cpp ${shell})
    target_link_libraries(${name} PRIVATE veltrane_core veltrane_assets ${backend} veltrane_oom)
    if(WIN32)
        set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
        target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:veltrane_resources>)
    endif()
endfunction()
