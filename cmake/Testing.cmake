# GoogleTest for the tests: Debian's package natively; for a Windows cross-build its sources
# (/usr/src/googletest), built with the cross compiler.
#
# tx390_add_gtest(target [PREFIX p] [TIMEOUT s] [LABELS l...]) registers a GoogleTest binary with CTest:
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
    # Test code is built for a short build, not for speed: how it is optimised changes nothing of
    # what it checks (the libraries, the API and the programs under test keep the build's flags),
    # and it is most of what a build compiles. Line tables keep failures and the sanitizers'
    # reports readable. Every test program links GoogleTest, which carries the flags to it.
    if(NOT MSVC)
        # Built from its sources, GTest::gtest is an alias of the target that takes the property.
        get_target_property(tx390_gtest_target GTest::gtest ALIASED_TARGET)
        if(NOT tx390_gtest_target)
            set(tx390_gtest_target GTest::gtest)
        endif()
        set_property(TARGET ${tx390_gtest_target} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
                     -O0 -g1)
    endif()
endif()
include(GoogleTest)

#
# A test case that skips itself (GTEST_SKIP) is shown by CTest as skipped, never as passed: its
# entry carries gtest's skip line as SKIP_REGULAR_EXPRESSION. Under Wine one entry holds every
# case of the binary, so a skip there would hide the verdicts of the others: it fails the entry
# instead (a case that cannot run for a build is not compiled or registered for it).
set(TX390_GTEST_SKIPPED "\\[  SKIPPED \\]")
function(tx390_add_gtest target)
    cmake_parse_arguments(arg "" "PREFIX;TIMEOUT" "LABELS" ${ARGN})
    set(timeout "")
    if(arg_TIMEOUT)
        set(timeout TIMEOUT ${arg_TIMEOUT})
    endif()
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${arg_PREFIX}${target} COMMAND ${target})
        set_tests_properties(${arg_PREFIX}${target} PROPERTIES LABELS "${arg_LABELS}"
                             FAIL_REGULAR_EXPRESSION "${TX390_GTEST_SKIPPED}" ${timeout})
    else()
        # A list given among gtest_discover_tests' PROPERTIES loses all but its first item on
        # the way to the generated script (CMake 3.25): the labels are set by a script of our
        # own, which CTest reads after the discovered tests.
        gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" TEST_LIST ${target}_tests
                             PROPERTIES SKIP_REGULAR_EXPRESSION "${TX390_GTEST_SKIPPED}"
                                        ${timeout}
                             DISCOVERY_TIMEOUT 60)
        set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
        file(WRITE ${labels_script}
             "if(${target}_tests)\n"
             "  set_tests_properties(\${${target}_tests} PROPERTIES LABELS \"${arg_LABELS}\")\n"
             "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
    endif()
endfunction()

# tx390_private_board_lock(test...): a test whose processes run on the hardware backend takes the
# board's lock; each such test gets a lock directory of its own (TX390_LOCK_DIR), so that tests
# running in parallel, or a process that owns a real board, never meet it.
function(tx390_private_board_lock)
    foreach(test IN LISTS ARGN)
        set(directory ${CMAKE_BINARY_DIR}/board-locks/${test})
        file(MAKE_DIRECTORY ${directory})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                     "TX390_LOCK_DIR=set:${directory}")
    endforeach()
endfunction()
