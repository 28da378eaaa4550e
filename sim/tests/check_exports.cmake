# The library must export the tx390sim_* API and nothing else.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(expected
    tx390sim_port_in tx390sim_port_out tx390sim_ticks_ms tx390sim_escape tx390sim_configure
    tx390sim_set_fault tx390sim_press_escape tx390sim_hold_escape tx390sim_set_inputs
    tx390sim_output_latch tx390sim_config_byte tx390sim_selected_axis tx390sim_set_reference
    tx390sim_set_limits tx390sim_actual_position tx390sim_commanded_position tx390sim_target
    tx390sim_in_motion tx390sim_motor_on tx390sim_now_ms tx390sim_advance_ms
    tx390sim_sleep_until tx390sim_driver_bus)
set(found)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
        list(APPEND found ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
