# GoogleTest for the tests: Debian's package natively; for a Windows cross-build its sources
# (/usr/src/googletest), built with the cross compiler.
#
# tx390_add_gtest(target [PREFIX p] [LABELS l...]) registers a GoogleTest binary with CTest:
# natively one entry per test case; under Wine one entry for the whole binary, because every
# Wine start costs about half a second.
include_guard(GLOBAL)
if(NOT TARGET GTest::gtest_main)
    if(CMAKE_CROSSCOMPILING AND WIN32)
        set(TX390_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
        add_subdirectory(${TX390_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        # Not our code: its warnings under our flags must not fail our build.
        set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    else()
        find_package(GTest REQUIRED)
    endif()
endif()
include(GoogleTest)

function(tx390_add_gtest target)
    cmake_parse_arguments(arg "" "PREFIX" "LABELS" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${arg_PREFIX}${target} COMMAND ${target})
        set_tests_properties(${arg_PREFIX}${target} PROPERTIES LABELS "${arg_LABELS}")
    else()
        gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}"
                             PROPERTIES LABELS "${arg_LABELS}" DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
