# Runs the decoder where it must fail: exit status 2, nothing on standard output, and one line
# on stderr, "tx390-tracedecode: " followed by MESSAGE (a regular expression).
# TRACE, when given, is the argument; INPUT, when given, is standard input; OUTPUT, when given,
# takes standard output.
set(redirect)
if(INPUT)
    list(APPEND redirect INPUT_FILE ${INPUT})
endif()
if(OUTPUT)
    list(APPEND redirect OUTPUT_FILE ${OUTPUT})
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} ${TRACE} ${redirect}
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" error "${error}")
if(NOT status STREQUAL "2")
    message(FATAL_ERROR "exit status ${status}, expected 2\n${output}${error}")
endif()
if(NOT output STREQUAL "")
    message(FATAL_ERROR "expected no output, got:\n${output}")
endif()
if(NOT error MATCHES "^tx390-tracedecode: ${MESSAGE}[^\n]*\n$")
    message(FATAL_ERROR "expected one line 'tx390-tracedecode: ${MESSAGE}...', got:\n${error}")
endif()
