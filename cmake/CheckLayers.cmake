# The layers of src/ include only downward, as the build's flags hold them: a one-line source in
# a layer's directory that includes a higher layer's header does not compile with that layer's
# flags, and one that includes its own or a lower layer's header does (so that the failures are
# the missing files and not the flags). No source of src/ climbs out of its directory with "../",
# the one include that an include directory could not stop.
#   cmake -DCOMPILER=<c++> -DSOURCE=<src dir> -DWORK=<dir> -DINCLUDES_<layer>=<dirs>
#         -DDEFINES_<layer>=<definitions> -P CheckLayers.cmake
# Each case: the layer whose directory the source stands in, the header it includes, and
# whether that compiles.
set(cases
    "base|platform/platform.h|fails"
    "platform|base/generation.h|compiles"
    "platform|exports/export_scope.h|fails"
    "exports|port/protocol.h|fails"
    "port|exports/exports.h|compiles"
    "port|chip/table.h|fails"
    "chip|port/protocol.h|compiles"
    "chip|command/executor.h|fails"
    "command|chip/opcodes.h|compiles"
    "command|motion/vector.h|fails"
    "command|board/board.h|fails"
    "motion|command/executor.h|compiles"
    "board|motion/vector.h|fails")

set(faults "")
file(MAKE_DIRECTORY ${WORK})
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 layer)
    list(GET case 1 header)
    list(GET case 2 expected)
    if(NOT DEFINED INCLUDES_${layer})
        message(FATAL_ERROR "no flags given for the layer ${layer}")
    endif()
    set(flags)
    foreach(dir IN LISTS INCLUDES_${layer})
        list(APPEND flags -I${dir})
    endforeach()
    foreach(definition IN LISTS DEFINES_${layer})
        list(APPEND flags -D${definition})
    endforeach()
    set(probe ${WORK}/${layer}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    # The source from standard input, run in the layer's directory: a quoted include looks there
    # first, as it would for a file of the layer.
    execute_process(COMMAND ${COMPILER} -std=c++20 -E -x c++ ${flags} -o ${WORK}/${layer}.i -
                    INPUT_FILE ${probe} WORKING_DIRECTORY ${SOURCE}/${layer}
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(expected STREQUAL "compiles" AND NOT status EQUAL 0)
        string(APPEND faults "${layer}/ including ${header} should compile:\n${errors}\n")
    elseif(expected STREQUAL "fails")
        if(status EQUAL 0)
            string(APPEND faults "${layer}/ including ${header} compiles: an upward include\n")
        elseif(NOT errors MATCHES "${header}: No such file|'${header}' file not found")
            string(APPEND faults "${layer}/ including ${header} failed, not for the missing file:"
                                 "\n${errors}\n")
        endif()
    endif()
endforeach()

file(GLOB_RECURSE sources LIST_DIRECTORIES false ${SOURCE}/*.h ${SOURCE}/*.cpp)
foreach(source IN LISTS sources)
    file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\.")
    if(climbing)
        string(APPEND faults "${source}: ${climbing}\n")
    endif()
endforeach()

if(faults)
    message(FATAL_ERROR "${faults}")
endif()
list(LENGTH cases count)
message(STATUS "${count} includes across layers as the layers allow")
