# cmake -DCOUNTS=<scripts/test-counts.awk> -DAWK=<awk> -DCTEST=<ctest> -DDIR=<scratch directory>
#       -P test_counts.cmake
# scripts/test.sh's counting on a ctest run of every kind of outcome: a pass; a failure, a
# timeout and a program that cannot be found (ctest's "Not Run", a failure, which its JUnit file
# lists as not run beside the skipped ones); a skip by return code, one by output, and a
# disabled test.
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${DIR})
file(WRITE ${DIR}/source/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.20)
project(outcomes NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME fails COMMAND sh -c "exit 1")
add_test(NAME times_out COMMAND sh -c "sleep 10")
set_tests_properties(times_out PROPERTIES TIMEOUT 1)
add_test(NAME cannot_start COMMAND ${CMAKE_CURRENT_BINARY_DIR}/no-such-program)
add_test(NAME skips_by_code COMMAND sh -c "exit 77")
set_tests_properties(skips_by_code PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME skips_by_output COMMAND sh -c "echo no board here")
set_tests_properties(skips_by_output PROPERTIES SKIP_REGULAR_EXPRESSION "no board")
add_test(NAME disabled COMMAND sh -c "exit 0")
set_tests_properties(disabled PROPERTIES DISABLED ON)
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${DIR}/source -B ${DIR}/build
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sample project does not configure")
endif()
execute_process(COMMAND ${CTEST} --test-dir ${DIR}/build -j 7
                        --output-junit ${DIR}/results.xml
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
    message(FATAL_ERROR "ctest passed a run with failures")
endif()
execute_process(COMMAND ${AWK} -f ${COUNTS} ${DIR}/results.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE counts)
# 7 tests: 1 passed, 3 failed, 3 skipped.
if(NOT rc EQUAL 0 OR NOT counts STREQUAL "7 1 3 3\n")
    file(READ ${DIR}/results.xml results)
    message(FATAL_ERROR "counted \"${counts}\", expected \"7 1 3 3\", from:\n${results}")
endif()
message(STATUS "7 tests: 1 passed, 3 failed, 3 skipped")
