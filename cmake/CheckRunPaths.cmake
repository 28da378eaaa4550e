# cmake -DFILES=<elf files, ;-separated> -P CheckRunPaths.cmake
# No run path entry of the files names the current directory: each entry is absolute or starts
# at the file's own directory ($ORIGIN). An empty entry (as CMake's padding of a build run path
# makes) and a relative one are read by the loader in whatever directory the program runs, where
# a planted library would be loaded.
set(faults "")
foreach(file IN LISTS FILES)
    # READ_ELF sets nothing for a file without them.
    unset(runpath)
    unset(rpath)
    file(READ_ELF ${file} RUNPATH runpath RPATH rpath)
    foreach(entry IN LISTS runpath rpath)  # empty entries included
        if(NOT entry MATCHES "^(/|\\$ORIGIN(/|$)|\\$\\{ORIGIN\\})")
            string(APPEND faults "${file}: run path entry \"${entry}\" is read in the current "
                                 "directory\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "${faults}")
endif()
message(STATUS "no run path names the current directory")
