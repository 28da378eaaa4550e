# cmake -DEMULATOR=<wine-run> -DWINDOWS_PROGRAM=<exe> -DLINUX_PROGRAM=<program> -DDIR=<dir>
#       -P same_trace.cmake
# Runs one application on the simulated board twice, cross-built under Wine and built for Linux,
# and requires the same bus trace byte for byte. Skipped (CTest's skip pattern) when there is no
# Linux build to compare with.
if(NOT EXISTS ${LINUX_PROGRAM})
    message(FATAL_ERROR "no Linux build to compare with at ${LINUX_PROGRAM}: build the default "
                        "preset first")
endif()
set(ENV{TX390_BUS} sim)
set(ENV{TX390_SIM} mode=fast)
foreach(side IN ITEMS windows linux)
    set(trace ${DIR}/${side}.trace)
    file(REMOVE ${trace})
    set(ENV{TX390_TRACE} ${trace})
    if(side STREQUAL "windows")
        set(command ${EMULATOR} ${WINDOWS_PROGRAM})
    else()
        set(command ${LINUX_PROGRAM})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out_${side})
    if(NOT rc EQUAL 0 OR NOT EXISTS ${trace})
        message(FATAL_ERROR "${command} failed with ${rc} or wrote no trace")
    endif()
    file(SHA256 ${trace} sum_${side})
    file(SIZE ${trace} size_${side})
endforeach()
if(NOT sum_windows STREQUAL sum_linux)
    message(FATAL_ERROR "the traces differ (${size_windows} bytes under Wine, ${size_linux} on "
                        "Linux); diff ${DIR}/windows.trace ${DIR}/linux.trace")
endif()
message(STATUS "identical bus traces, ${size_linux} bytes")
