# cmake -DEMULATOR=<wine-run> -DPROGRAM=<export_check> -DLIBRARY=<dll> -DLIST=<export list>
#       -P count_traps.cmake
# Calls every export of the DLL on the default (hardware) backend where the system refuses port
# instructions, with Wine's exception trace on: exactly one privileged-instruction fault in the
# whole process however many accesses follow, one "tx390:" line saying so, and no crash.
set(ENV{WINEDEBUG} "+seh")
unset(ENV{TX390_BUS})
unset(ENV{TX390_TRACE})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${LIBRARY} ${LIST}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed with ${rc}\n${out}\n${err}")
endif()
string(REGEX MATCHALL "trace:seh:dispatch_exception code=c0000096" traps "${err}")
list(LENGTH traps n)
if(NOT n EQUAL 1)
    message(FATAL_ERROR "${n} privileged-instruction faults, expected exactly one")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/expect_refused_ports.cmake)
tx390_expect_refused_ports_told_once("${err}")
message(STATUS "one trapped port instruction; ${out}")
