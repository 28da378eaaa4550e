# cmake -DDEMO=<axdemo> -DINPUT=<text file> -DCASE=<dialogue|absent|long_line|end_of_input>
#       -P run_demo.cmake
# Runs axdemo with piped input on the simulated board and checks what a person would see.
execute_process(COMMAND ${DEMO} INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc TIMEOUT 60)

function(expect_in_order)
    set(rest "${out}")
    foreach(piece IN LISTS ARGN)
        string(FIND "${rest}" "${piece}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "missing, or out of order: [${piece}]\n--- output ---\n${out}\n--- stderr ---\n${err}")
        endif()
        string(LENGTH "${piece}" n)
        math(EXPR from "${at} + ${n}")
        string(SUBSTRING "${rest}" ${from} -1 rest)
    endforeach()
endfunction()

function(expect_exit code)
    if(NOT rc STREQUAL "${code}")
        message(FATAL_ERROR "exit status ${rc}, expected ${code}\n${out}\n${err}")
    endif()
endfunction()

set(tab "\t")
if(CASE STREQUAL "absent")
    expect_exit(1)
    if(NOT out STREQUAL "[Info]\n No TX-390 board found\n")
        message(FATAL_ERROR "expected only the not-found message, got:\n${out}")
    endif()
    return()
endif()

expect_exit(0)
set(opening
    "[Info]\n TX-390 board found\n"
    "Autodetect done\nValue: 255\n"
    "[Info]\n Autodetect found\n Now stage performs some moves\n Press return to continue\n"
    "Report: 1DH:\n" "Report: 1SV:\n" "${tab}press return to continue\n\n"
    "0 Position: " "1499 Position: " "${tab}press return to continue\n\n")
set(closing "[Info]\n Program terminated\n")

# The watch loop prints exactly 1500 positions, each followed by the motion line.
string(REGEX MATCHALL "[0-9]+ Position: -?[0-9]+\n(is not moving|>>>>>>>>>>>>>>>>>>>>>>>  is moving)\n"
       rounds "${out}")
list(LENGTH rounds n)
if(NOT n EQUAL 1500)
    message(FATAL_ERROR "${n} watch rounds instead of 1500")
endif()

if(CASE STREQUAL "dialogue")
    # A blank line (its line break taken by the pause), then 1TP, 2DH, XY and z.
    expect_in_order(${opening} "1TP:" "\n\n" "  2DH:\n\n"
                    "ERROR[translate]: Command not found: XY\n\n" ${closing})
    # The line after z is never run.
    string(REGEX MATCHALL "1TP:" runs "${out}")
    list(LENGTH runs k)
    if(NOT k EQUAL 1)
        message(FATAL_ERROR "1TP ran ${k} times: the loop did not end at z")
    endif()
elseif(CASE STREQUAL "long_line")
    # The 23 characters kept of a long line run as one command; the rest of the line is dropped.
    expect_in_order(${opening} "ERROR[translate]: Command not found: 1XXXXXXXXXXXXXXX\n\n"
                    "  2DH:\n\n" ${closing})
    string(FIND "${out}" "YYYY" tail_run)
    if(NOT tail_run EQUAL -1)
        message(FATAL_ERROR "the rest of the long line ran as a command:\n${out}")
    endif()
elseif(CASE STREQUAL "end_of_input")
    # No Z: the end of input ends the loop once, without repeating the last line.
    expect_in_order(${opening} "  2DH:\n\n" ${closing})
    string(REGEX MATCHALL "2DH:" runs "${out}")
    list(LENGTH runs k)
    if(NOT k EQUAL 1)
        message(FATAL_ERROR "the last line ran ${k} times")
    endif()
endif()
