# cmake -DPROGRAM=<app> [-DPROGRAM_ARGS=<args>] -DDECODER=<tx390-tracedecode>
#       [-DDECODER_ARGS=<args>] -DTRACE=<file> [-DEMULATOR=<runner>] -P decode_trace.cmake
# Records the bus trace of a whole application run on the simulated board and decodes it: the
# library's trace must be in the documented format and its exchanges free of protocol violations.
file(REMOVE ${TRACE})
set(ENV{TX390_TRACE} ${TRACE})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${PROGRAM_ARGS} RESULT_VARIABLE rc
                OUTPUT_VARIABLE program_out ERROR_VARIABLE program_out)
# The program's own output, for a test framework's verdicts (a skipped test, say).
message("${program_out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed with ${rc}")
endif()
file(STRINGS ${TRACE} lines)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(#.*|(in|out) (data|command|config|digital) [0-9]+(\\*[0-9]+)?)$")
        message(FATAL_ERROR "not a trace line: [${line}]")
    endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${DECODER} ${DECODER_ARGS} ${TRACE} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "summary: [0-9]+ transactions, 0 violations")
    message(FATAL_ERROR "the decoder found violations (${rc}):\n${out}")
endif()
list(LENGTH lines n)
message(STATUS "${n} trace lines, decoded without a violation")
