# cmake -DBUILD_DIR=<build> -DWORK=<scratch dir> -DSOURCE=<source dir> -P check_install.cmake
# Installs the build into a scratch prefix, then builds the example applications (C, and C++ on
# the C++ API) against the installed copy twice (pkg-config, find_package) and runs them on the
# simulated board.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
# Builds an example with a compiler and the flags of a pkg-config package, run path included.
function(build_with_pkg_config compiler package source output)
    execute_process(COMMAND pkg-config --cflags --libs ${package} OUTPUT_VARIABLE flags
                    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know ${package}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    execute_process(COMMAND ${compiler} ${source} ${flags} -Wl,-rpath,${prefix}/lib -o ${output}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building ${source} with pkg-config flags failed: ${flags}")
    endif()
endfunction()
build_with_pkg_config(cc axdrv_c ${SOURCE}/examples/stage_tour.c ${WORK}/stage_tour_pc)
# The C++ API, by its own pkg-config file; it loads axdrv_c at run time, through the run path.
build_with_pkg_config(c++ tx390pp ${SOURCE}/examples/axis_tour.cpp ${WORK}/axis_tour_pc)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/packaging/consumer -B ${WORK}/consumer
                        -DCMAKE_PREFIX_PATH=${prefix}
                        -DSTAGE_TOUR_SOURCE=${SOURCE}/examples/stage_tour.c
                        -DAXIS_TOUR_SOURCE=${SOURCE}/examples/axis_tour.cpp
                        -DCMAKE_BUILD_RPATH=${prefix}/lib
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE rc OUTPUT_QUIET)
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the find_package consumer did not build")
endif()

set(ENV{TX390_BUS} sim)
set(ENV{TX390_SIM} mode=fast)
foreach(program ${WORK}/stage_tour_pc ${WORK}/consumer/stage_tour_installed ${WORK}/axis_tour_pc
                ${WORK}/consumer/axis_tour_installed)
    execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${program} failed (${rc}):\n${out}\n${err}")
    endif()
endforeach()
message(STATUS "installed copy builds and runs, C and C++, by pkg-config and by find_package")
