include(${CMAKE_CURRENT_LIST_DIR}/wine_crash.cmake)

# The checks of a program run where the system refuses port instructions, shared by the tests
# that run one: stderr holds exactly one "tx390:" line, saying so, and no crash output.
function(tx390_expect_refused_ports_told_once err)
    string(REPLACE ";" "," flat "${err}")  # the line holds a semicolon, a list separator
    string(REGEX MATCHALL "(^|\n)tx390: [^\n]*" told "${flat}")
    list(LENGTH told n)
    if(NOT n EQUAL 1 OR NOT told MATCHES "refused the board's I/O ports")
        message(FATAL_ERROR "expected one line about the refused ports, got ${n}:\n${err}")
    endif()
    tx390_wine_crash_lines("${err}" crash)
    if(crash)
        list(JOIN crash "\n" crash)
        message(FATAL_ERROR "crash output:\n${crash}\nin:\n${err}")
    endif()
endfunction()
