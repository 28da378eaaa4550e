# cmake -DSOURCE=<source tree> -DDIR=<scratch directory> -P wine_run.cmake
# wine-run on a prefix that Wine cannot make (as on a full disk: wineboot ends with status 53),
# with wineboot, wineserver and wine stood in for by scripts that log their calls: the program
# is never started, the failure is told in words with wineboot's own last line, the prefix's
# files are removed, and a second program fails at once with the same words, without a second
# wineboot.
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/bin)
set(TX390_WINEPREFIX ${DIR}/prefix)
configure_file(${SOURCE}/tests/windows/wine-run.sh.in ${DIR}/wine-run @ONLY)
file(WRITE ${DIR}/bin/wineboot "#!/bin/sh
echo \"wineboot $*\" >> ${DIR}/calls
mkdir -p \"$WINEPREFIX/drive_c/windows\"
echo 'wine: could not load kernel32.dll, status c0000135' >&2
exit 53
")
file(WRITE ${DIR}/bin/wineserver "#!/bin/sh\necho \"wineserver $*\" >> ${DIR}/calls\n")
file(WRITE ${DIR}/bin/wine "#!/bin/sh\necho \"wine $*\" >> ${DIR}/calls\n")
file(CHMOD ${DIR}/wine-run ${DIR}/bin/wineboot ${DIR}/bin/wineserver ${DIR}/bin/wine
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{PATH} "${DIR}/bin:$ENV{PATH}")

string(CONCAT told
       "wine-run: the Wine prefix ${DIR}/prefix could not be made \\(wineboot exit status 53, "
       "[0-9]+ MB free there; it needs about 1.3 GB\\); remove it to try again.\n"
       "wine-run: the last lines wineboot printed:\n"
       "wine: could not load kernel32.dll, status c0000135\n$")
foreach(run first second)
    execute_process(COMMAND sh ${DIR}/wine-run program.exe RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(READ ${DIR}/calls calls)
    string(REGEX MATCHALL "wineboot" wineboots "${calls}")
    list(LENGTH wineboots wineboots)
    if(rc EQUAL 0 OR NOT err MATCHES "^${told}" OR calls MATCHES "wine program.exe" OR
       NOT wineboots EQUAL 1 OR EXISTS ${DIR}/prefix/drive_c)
        message(FATAL_ERROR "${run} run: status ${rc}\nstderr:\n${err}\ncalls:\n${calls}")
    endif()
endforeach()
message(STATUS "a prefix that could not be made: told, removed, and told again without a retry")
