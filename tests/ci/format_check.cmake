# Every C and C++ source of the tree is formatted as the project's .clang-format says.
#   cmake -DCLANG_FORMAT=<clang-format> -DSOURCE=<source dir> -P format_check.cmake
set(files "")
foreach(folder IN ITEMS api bench docs/generator examples fuzz include programs sim src tests)
    file(GLOB_RECURSE found LIST_DIRECTORIES false
         ${SOURCE}/${folder}/*.c ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h
         ${SOURCE}/${folder}/*.hpp)
    list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count LESS 100)
    message(FATAL_ERROR "only ${count} sources found under ${SOURCE}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${files}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${errors}")
    list(REMOVE_DUPLICATES lines)
    string(REPLACE ";" "\n" lines "${lines}")
    message(FATAL_ERROR "not formatted (clang-format -i FILE, with the tree's .clang-format):\n"
                        "${lines}")
endif()
message(STATUS "${count} sources formatted")
