# Man pages of the programs, made at build time by help2man from each program's --help and
# --version, installed to <mandir>/man1 with the tools. Skipped (with a message) without
# help2man, and in a cross build, whose programs cannot run on the build machine.
#
# tx390_man_page(<target> <page name> <one-line description> [HELP_OPTION <option>]
#                [COMPONENT <install component>] [INCLUDE <help2man include file>])
# The component is tools unless named; an include file adds sections of its own to the page
# (help2man's [SECTION] blocks: SECURITY, SEE ALSO, ...).
include_guard(GLOBAL)
include(GNUInstallDirs)
find_program(TX390_HELP2MAN help2man)
if(CMAKE_CROSSCOMPILING)
    message(STATUS "Man pages: not made in a cross build")
elseif(NOT TX390_HELP2MAN)
    message(STATUS "Man pages: help2man not found, none made")
endif()

function(tx390_man_page target page description)
    cmake_parse_arguments(arg "" "HELP_OPTION;COMPONENT;INCLUDE" "" ${ARGN})
    if(CMAKE_CROSSCOMPILING OR NOT TX390_HELP2MAN OR NOT TARGET ${target})
        return()
    endif()
    if(NOT arg_HELP_OPTION)
        set(arg_HELP_OPTION --help)
    endif()
    if(NOT arg_COMPONENT)
        set(arg_COMPONENT tools)
    endif()
    set(include_option)
    set(include_file)
    if(arg_INCLUDE)
        set(include_option --include=${arg_INCLUDE})
        set(include_file ${arg_INCLUDE})
    endif()
    set(output ${CMAKE_BINARY_DIR}/man/${page}.1)
    # An absent bus: a program linked against the library runs its load-time step even for
    # --help, and must not touch the build machine's ports.
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env TX390_BUS=none --unset=TX390_TRACE --unset=TX390_SIM
                ${TX390_HELP2MAN} --no-info --no-discard-stderr --help-option=${arg_HELP_OPTION}
                "--name=${description}" ${include_option} --output=${output}
                $<TARGET_FILE:${target}>
        DEPENDS ${target} ${include_file}
        COMMENT "Man page ${page}.1"
        VERBATIM)
    add_custom_target(man_${target} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${arg_COMPONENT})
endfunction()
