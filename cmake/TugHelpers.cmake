# Shared build settings and the two helpers every folder uses.
add_library(tug_options INTERFACE)
target_include_directories(tug_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tug_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wno-missing-field-initializers)
if(TUG_WERROR)
    target_compile_options(tug_options INTERFACE -Werror)
endif()
# GCC 12 reports out-of-bounds and overlapping copies inside its own std::string when inlining
# at -O2 and above, on correct code (false positives fixed in GCC 13). The sanitizer build checks
# bounds at run time instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tug_options INTERFACE -Wno-array-bounds -Wno-restrict
                                                 -Wno-stringop-overflow)
endif()
if(TUG_SANITIZE)
    target_compile_options(tug_options INTERFACE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
    target_link_options(tug_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(tug_options INTERFACE TUG_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The standard library and JSON headers are parsed once per build instead of once per file (the
# test framework's once more for the test programs): most of a file's compile time here is
# parsing them. Every target compiles with the same options, so one precompiled header serves all.
option(TUG_PCH "Share precompiled headers between targets" ON)
if(TUG_PCH)
    add_library(tug_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(tug_pch PUBLIC tug_options nlohmann_json::nlohmann_json)
    target_precompile_headers(tug_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    target_compile_options(tug_options INTERFACE -Winvalid-pch)
endif()

# tug_module(<target> [DEPS ...]): a static library of the *.cpp files in the calling folder.
function(tug_module target)
    # TIMEOUT: seconds allowed to each test of the suite, for the few that run longer than
    # ctest's --timeout on purpose.
    cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_link_libraries(${target} PUBLIC tug_options ${ARG_DEPS})
        if(TUG_PCH)
            target_precompile_headers(${target} REUSE_FROM tug_pch)
        endif()
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE tug_options ${ARG_DEPS})
    endif()
endfunction()

# tug_test(<name> [DEPS ...]): a GoogleTest program of the *.cpp files in the calling folder.
function(tug_test name)
    # TIMEOUT: seconds allowed to each test of the suite, for the few that run longer than
    # ctest's --timeout on purpose.
    cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(TUG_TEST_SUPPORT_SOURCES)
        list(REMOVE_ITEM sources ${TUG_TEST_SUPPORT_SOURCES})  # built once, in tug_test_support
    endif()
    if(NOT sources)
        return()  # a suite being started has no test files yet
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE tug_options GTest::gtest GTest::gmock GTest::gtest_main
                                               ${ARG_DEPS})
    if(TUG_PCH)
        target_precompile_headers(test_${name} REUSE_FROM tug_pch_test)
    endif()
    set(properties ENVIRONMENT "TUG_TEST=1")
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ${properties}
                         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
