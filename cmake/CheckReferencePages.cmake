# Regenerates the reference pages into BUILD_ROOT and fails, with a diff, when one differs from
# the committed copy under SOURCE_ROOT.
#   cmake -DGENERATOR=... -DSOURCE_ROOT=... -DBUILD_ROOT=... -P CheckReferencePages.cmake
set(pages docs/commands_c.md docs/commands_b.md docs/commands_a.md docs/errors.md
          bindings/python/tx390/_error_text.py bindings/python/tx390/_generations.py
          api/include/tx390/generations.hpp)
file(REMOVE_RECURSE ${BUILD_ROOT})
execute_process(COMMAND ${GENERATOR} ${BUILD_ROOT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the reference generator failed (${status}): see its message above")
endif()
set(stale)
foreach(page IN LISTS pages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_ROOT}/${page}
                            ${BUILD_ROOT}/${page}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale ${page})
        find_program(diff_program diff)
        if(diff_program)
            execute_process(COMMAND ${diff_program} -u ${SOURCE_ROOT}/${page} ${BUILD_ROOT}/${page})
        endif()
    endif()
endforeach()
if(stale)
    string(REPLACE ";" ", " stale "${stale}")
    message(FATAL_ERROR "committed reference pages differ from the library's tables and header "
                        "texts: ${stale}. Regenerate them with "
                        "`cmake --build --preset default --target reference-pages` and commit them.")
endif()
