# cmake -DSOURCE=<source tree> -DDIR=<scratch directory> -P test_script.cmake
# scripts/test.sh's course over presets, with cmake and ctest stood in for by scripts that log
# their calls and answer per preset: "default" and "good" pass, "bad" has a failing test, and
# "never", after it, must not be started. The summary of the presets that ran comes out all the
# same, and the exit status is ctest's. Tidying removes the tree of "good" alone: "default" is
# kept for the presets that compare with it, "bad" for whoever looks into its failure.
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/tree/scripts ${DIR}/bin)
file(COPY ${SOURCE}/scripts/test.sh ${SOURCE}/scripts/test-counts.awk
     DESTINATION ${DIR}/tree/scripts)
file(WRITE ${DIR}/tree/scripts/install-deps.sh "#!/bin/sh\nexit 0\n")
file(WRITE ${DIR}/bin/cmake "#!/bin/sh\necho \"cmake $*\" >> ${DIR}/calls\n")
file(WRITE ${DIR}/bin/ctest [=[#!/bin/sh
echo "ctest $*" >> %DIR%/calls
while [ $# -gt 0 ]; do
    case "$1" in
        --preset) preset=$2; shift ;;
        --output-junit) results=$2; shift ;;
    esac
    shift
done
case "$preset" in
    default|good) cases='<testcase name="a" status="run">
<testcase name="b" status="run">
<testcase name="c" status="notrun">
<skipped message="SKIP_RETURN_CODE=77"/>'; status=0 ;;
    bad) cases='<testcase name="a" status="run">
<testcase name="b" status="fail">'; status=8 ;;
esac
mkdir -p "$(dirname "$results")"
printf '<testsuite>\n%s\n</testsuite>\n' "$cases" > "$results"
exit "$status"
]=])
file(READ ${DIR}/bin/ctest ctest)
string(REPLACE "%DIR%" "${DIR}" ctest "${ctest}")
file(WRITE ${DIR}/bin/ctest "${ctest}")
file(CHMOD ${DIR}/bin/cmake ${DIR}/bin/ctest ${DIR}/tree/scripts/install-deps.sh
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(ENV{PATH} "${DIR}/bin:$ENV{PATH}")
set(ENV{TX390_TEST_PRESETS} "default good bad never")
set(ENV{TX390_TEST_JOBS} 3)
set(ENV{TX390_TEST_TIDY} 1)
execute_process(COMMAND sh ${DIR}/tree/scripts/test.sh RESULT_VARIABLE rc OUTPUT_VARIABLE out)
file(READ ${DIR}/calls calls)
set(summary "Summary:\ndefault: 3 tests, 2 passed, 0 failed, 1 skipped, [0-9]+ s\n"
            "good: 3 tests, 2 passed, 0 failed, 1 skipped, [0-9]+ s\n"
            "bad: 2 tests, 1 passed, 1 failed, 0 skipped, [0-9]+ s\n"
            "disk: [0-9]+ MB free where out/ is\n5 passed, 1 failed\n$")
string(JOIN "" summary ${summary})
set(trees "")
foreach(preset default good bad)
    if(EXISTS ${DIR}/tree/out/${preset})
        string(APPEND trees " ${preset}")
    endif()
endforeach()
if(NOT rc EQUAL 8 OR NOT out MATCHES "${summary}" OR calls MATCHES "never" OR
   NOT calls MATCHES "ctest --preset good -j 3 --output-junit " OR NOT trees STREQUAL " default bad")
    message(FATAL_ERROR "status ${rc}\noutput:\n${out}\ncalls:\n${calls}\ntrees left:${trees}")
endif()
message(STATUS "stopped at the failing preset, with the summary of all three, the passed tree tidied")
