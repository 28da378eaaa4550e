# cmake -DHOLDER=<lock_holder> [-DEMULATOR=<runner>] -P second_loader.cmake, with TX390_LOCK_DIR
# set to a directory of the test's own
# Two processes on the board's real ports at 0x210, the second started while the first holds the
# board: it is told who owns the board, once, and runs as a board that is absent. A first process
# that moved to another base, or that has ended, leaves the board to the next one. The ports
# themselves may be refused (no privilege, Wine): the lock is taken before them all the same.
foreach(variable IN ITEMS TX390_BUS TX390_SIM TX390_TRACE WINEDEBUG)
    unset(ENV{${variable}})
endforeach()

# Runs the holder with the arguments; sets pids (the processes, in the order they printed),
# installed (their Board_Installed answers) and busy (the "in use" lines of stderr).
macro(run_holder)
    execute_process(COMMAND ${EMULATOR} ${HOLDER} ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lock_holder ${ARGN} failed with ${rc}\n${out}\n${err}")
    endif()
    string(REGEX MATCHALL "process [0-9]+: Board_Installed [0-9-]+" lines "${out}")
    set(pids "")
    set(installed "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "process ([0-9]+): Board_Installed ([0-9-]+)" "\\1" pid "${line}")
        string(REGEX REPLACE "process ([0-9]+): Board_Installed ([0-9-]+)" "\\2" answer "${line}")
        list(APPEND pids ${pid})
        list(APPEND installed ${answer})
    endforeach()
    string(REPLACE ";" "," err "${err}")  # the lines hold semicolons, CMake's list separator
    string(REGEX MATCHALL "tx390: [^\r\n]* in use [^\r\n]*" busy "${err}")
endmacro()

macro(expect_not_busy what)
    if(busy)
        message(FATAL_ERROR "${what}: the board was reported in use:\n${err}")
    endif()
endmacro()

# The second loader of the same base.
run_holder(--again)
list(LENGTH pids n)
if(NOT n EQUAL 2)
    message(FATAL_ERROR "expected two processes to report, got:\n${out}\n${err}")
endif()
list(GET pids 0 first)
set(expected "tx390: the board at 0x210 is in use by process ${first}, running as a board that is absent")
if(NOT busy STREQUAL expected)
    message(FATAL_ERROR "expected exactly the line\n${expected}\ngot:\n${err}")
endif()
list(GET installed 1 second_installed)
if(NOT second_installed EQUAL 0)
    message(FATAL_ERROR "the refused process found a board (Board_Installed ${second_installed})")
endif()
# The refused process asks for no ports: only the first may say that they were refused.
string(REGEX MATCHALL "tx390: [^\r\n]*(no access|refused)[^\r\n]*" refused "${err}")
list(LENGTH refused n)
if(n GREATER 1)
    message(FATAL_ERROR "the refused process asked for the ports too:\n${err}")
endif()

# Different bases: the first moved to 0x300 and let go of 0x210.
run_holder(--base 0x300 --again)
expect_not_busy("after the first process moved to 0x300")

# The first process has ended: its lock went with it.
run_holder()
expect_not_busy("after the earlier processes ended")
message(STATUS "second loader refused, naming process ${first}; other bases and ended owners free")
