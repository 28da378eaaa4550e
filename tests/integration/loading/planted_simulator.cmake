# cmake -DPROBE=<program_probe> -DSIMULATOR=<libtx390sim> -DPLANTED=<planted library>
#       -DDIR=<scratch directory> -P planted_simulator.cmake
# A simulated board planted in the current directory, and in the directory of a link to the
# program, is never loaded: the driver takes the one beside its own file, here the program.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/program)
file(COPY_FILE ${PROBE} ${DIR}/program/probe)
file(CREATE_LINK ${SIMULATOR} ${DIR}/program/libtx390sim.so.1 SYMBOLIC)
set(PROBE ${DIR}/program/probe)
set(cwd ${DIR}/cwd)
file(MAKE_DIRECTORY ${cwd}/linked)
foreach(place IN ITEMS ${cwd} ${cwd}/linked)
    foreach(name IN ITEMS libtx390sim.so.1 libtx390sim.so)
        file(COPY_FILE ${PLANTED} ${place}/${name})
    endforeach()
endforeach()
# Run by a relative path through a link: argv[0] names the link's directory, not the program's.
file(CREATE_LINK ${PROBE} ${cwd}/linked/probe SYMBOLIC)

set(ENV{TX390_BUS} sim)
set(ENV{TX390_SIM} mode=fast)
foreach(command IN ITEMS ${PROBE} linked/probe ./linked/probe)
    execute_process(COMMAND ${command} WORKING_DIRECTORY ${cwd}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR err MATCHES "planted simulator loaded" OR
       NOT out STREQUAL "board answers: 1\n")
        message(FATAL_ERROR "${command} in ${cwd}: status ${rc}\nstdout: ${out}\nstderr: ${err}")
    endif()
endforeach()
message(STATUS "the planted simulator was never loaded")
