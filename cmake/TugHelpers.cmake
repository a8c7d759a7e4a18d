# Shared build settings and the two helpers every folder uses.
add_library(tug_options INTERFACE)
target_include_directories(tug_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tug_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wno-missing-field-initializers)
if(TUG_WERROR)
    target_compile_options(tug_options INTERFACE -Werror)
endif()
if(TUG_SANITIZE)
    target_compile_options(tug_options INTERFACE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
    target_link_options(tug_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(tug_options INTERFACE TUG_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# tug_module(<target> [DEPS ...]): a static library of the *.cpp files in the calling folder.
function(tug_module target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_link_libraries(${target} PUBLIC tug_options ${ARG_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE tug_options ${ARG_DEPS})
    endif()
endfunction()

# tug_test(<name> [DEPS ...]): a GoogleTest program of the *.cpp files in the calling folder.
function(tug_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()  # a suite being started has no test files yet
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE tug_options GTest::gtest GTest::gmock GTest::gtest_main
                                               ${ARG_DEPS})
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "TUG_TEST=1"
                         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
