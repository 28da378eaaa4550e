# cmake -DDEMO=<axdemo> -DINPUT=<text file>
#       -DCASE=<dialogue|absent|long_line|end_of_input|refused_ports|trace_to_full_disk|
#               output_to_full_disk|absent_output_to_full_disk>
#       [-DEMULATOR=<runner> -DWINDOWS=ON] -P run_demo.cmake
# Runs axdemo with piped input on the simulated board and checks what a person would see.
#
# On Windows the message boxes are MessageBoxA calls, which Wine (with no display) returns from
# at once; its relay trace of MessageBoxA on stderr shows each call's owner, text, caption and
# style. The console output then holds everything but the boxes.
if(WINDOWS)
    set(ENV{WINEDEBUG} "+relay")
endif()
set(output OUTPUT_VARIABLE out)
if(CASE MATCHES "output_to_full_disk$")
    set(output OUTPUT_FILE /dev/full)
endif()
execute_process(COMMAND ${EMULATOR} ${DEMO} INPUT_FILE ${INPUT} ${output} ERROR_VARIABLE err
                RESULT_VARIABLE rc TIMEOUT 60)

set(boxes "")
if(WINDOWS)
    string(REPLACE "\r\n" "\n" out "${out}")
    string(REGEX MATCHALL "Call user32\\.MessageBoxA\\([^\n]*" calls "${err}")
    foreach(call IN LISTS calls)
        # No owner, the caption "Info", MB_OK (0).
        if(NOT call MATCHES "^Call user32\\.MessageBoxA\\(0+,[0-9a-f]+ \"([^\"]*)\",[0-9a-f]+ \"Info\",0+\\)")
            message(FATAL_ERROR "not an OK box without owner captioned Info: ${call}")
        endif()
        string(REPLACE "\\n" "\n" text "${CMAKE_MATCH_1}")
        string(APPEND boxes "[Info]\n${text}\n")
    endforeach()
endif()

# Each piece after the one before it: in the console output, or a box among the boxes.
function(expect_in_order)
    set(rest "${out}")
    set(rest_boxes "${boxes}")
    foreach(piece IN LISTS ARGN)
        set(stream rest)
        if(WINDOWS AND piece MATCHES "^\\[Info\\]\n")
            set(stream rest_boxes)
        endif()
        string(FIND "${${stream}}" "${piece}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "missing, or out of order: [${piece}]\n--- output ---\n${out}\n--- boxes ---\n${boxes}\n--- stderr ---\n${err}")
        endif()
        string(LENGTH "${piece}" n)
        math(EXPR from "${at} + ${n}")
        string(SUBSTRING "${${stream}}" ${from} -1 ${stream})
    endforeach()
endfunction()

function(expect_exit code)
    if(NOT rc STREQUAL "${code}")
        message(FATAL_ERROR "exit status ${rc}, expected ${code}\n${out}\n${err}")
    endif()
endfunction()

set(tab "\t")
if(CASE MATCHES "output_to_full_disk$")
    # Nobody saw the dialogue, whether or not a board was found: its own status and one line.
    expect_exit(2)
    if(NOT err MATCHES "^axdemo: cannot write the output: [^\n]+\n$")
        message(FATAL_ERROR "expected one line about the output, got:\n${err}")
    endif()
    return()
endif()
if(CASE STREQUAL "trace_to_full_disk")
    # One line says that the bus trace stopped; the dialogue runs as ever.
    if(NOT err MATCHES "^tx390: cannot write the bus trace to \"/dev/full\" [^\n]*\n$")
        message(FATAL_ERROR "expected one line about the bus trace, got:\n${err}")
    endif()
    set(CASE dialogue)
endif()
if(CASE STREQUAL "refused_ports")
    # The real backend where the system refuses port instructions: one trapped instruction, one
    # line saying so, and then the board is absent, without a crash.
    include(${CMAKE_CURRENT_LIST_DIR}/../../../tests/windows/expect_refused_ports.cmake)
    tx390_expect_refused_ports_told_once("${err}")
    set(CASE absent)
endif()
if(CASE STREQUAL "absent")
    expect_exit(1)
    if(NOT "${boxes}${out}" STREQUAL "[Info]\n No TX-390 board found\n")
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
