# Holds each C++ API call to at most 5 % more instructions than the C calls it makes, counted by
# callgrind on the simulated board in fast mode (instruction counts do not depend on the machine's
# load, unlike times). Pairs: C loop, C++ loop (api_cost_probe's kinds).
#   cmake -DPROBE=<api_cost_probe> -DVALGRIND=<valgrind> -P api_cost_check.cmake
set(pairs "c_get_pos:cpp_position" "c_move_a:cpp_move_to" "c_translate_checked:cpp_command")
set(calls 2000)
set(ENV{TX390_BUS} sim)
set(ENV{TX390_SIM} mode=fast)
unset(ENV{TX390_TRACE})

function(instructions kind out)
    execute_process(COMMAND ${VALGRIND} --tool=callgrind --callgrind-out-file=/dev/null
                            --toggle-collect=${kind} ${PROBE} ${kind} ${calls}
                    RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_QUIET)
    if(NOT status EQUAL 0 OR NOT log MATCHES "Collected : ([0-9]+)")
        message(FATAL_ERROR "${kind}: the probe under callgrind failed (${status}):\n${log}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

set(failed "")
foreach(pair IN LISTS pairs)
    string(REPLACE ":" ";" kinds "${pair}")
    list(GET kinds 0 c_kind)
    list(GET kinds 1 cpp_kind)
    instructions(${c_kind} c_count)
    instructions(${cpp_kind} cpp_count)
    math(EXPR c_per "${c_count} / ${calls}")
    math(EXPR cpp_per "${cpp_count} / ${calls}")
    math(EXPR per_mille "(${cpp_count} - ${c_count}) * 1000 / ${c_count}")
    message(STATUS "${cpp_kind}: ${cpp_per} instructions a call, ${c_kind}: ${c_per} (${per_mille} per mille more)")
    math(EXPR over "${cpp_count} * 100 - ${c_count} * 105")
    if(over GREATER 0)
        list(APPEND failed "${cpp_kind} costs more than 105 % of ${c_kind}")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
