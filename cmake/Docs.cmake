# The `docs` target: the API reference of the installed headers as HTML in <build>/docs/html,
# built by Debian's doxygen with every warning an error (an undocumented declaration or
# parameter fails it). The target exists only where doxygen is found.
find_program(TX390_DOXYGEN NAMES doxygen)
if(NOT TX390_DOXYGEN)
    message(STATUS "docs: no target (doxygen not found; apt-get install doxygen)")
    return()
endif()

set(TX390_DOCS_OUTPUT ${CMAKE_BINARY_DIR}/docs)
set(TX390_DOCS_HEADERS
    ${PROJECT_SOURCE_DIR}/include/tx390/axdrv.h
    ${PROJECT_SOURCE_DIR}/include/tx390/axdrv_ext.h
    ${PROJECT_SOURCE_DIR}/include/tx390/axdrv_errors.h
    ${PROJECT_SOURCE_DIR}/include/tx390/axdrv_commands.h
    ${TX390_GENERATED_INCLUDE_DIR}/tx390/axdrv_version.h
    ${PROJECT_SOURCE_DIR}/sim/include/tx390sim.h)
# The C++ API's headers.
file(GLOB TX390_API_HEADERS ${PROJECT_SOURCE_DIR}/api/include/tx390/*.hpp)
list(APPEND TX390_DOCS_HEADERS ${TX390_API_HEADERS})
set(TX390_DOCS_PAGES
    ${PROJECT_SOURCE_DIR}/docs/api.md
    ${PROJECT_SOURCE_DIR}/docs/commands_c.md
    ${PROJECT_SOURCE_DIR}/docs/commands_b.md
    ${PROJECT_SOURCE_DIR}/docs/commands_a.md
    ${PROJECT_SOURCE_DIR}/docs/errors.md)
list(JOIN TX390_DOCS_HEADERS " " headers)
list(JOIN TX390_DOCS_PAGES " " pages)
set(TX390_DOCS_INPUT "${headers} ${pages}")
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${TX390_DOCS_OUTPUT}/Doxyfile @ONLY)

add_custom_command(OUTPUT ${TX390_DOCS_OUTPUT}/html/index.html
    COMMAND ${TX390_DOXYGEN} ${TX390_DOCS_OUTPUT}/Doxyfile
    DEPENDS ${TX390_DOCS_HEADERS} ${TX390_DOCS_PAGES} ${TX390_DOCS_OUTPUT}/Doxyfile
    WORKING_DIRECTORY ${TX390_DOCS_OUTPUT}
    COMMENT "API reference: ${TX390_DOCS_OUTPUT}/html/index.html"
    VERBATIM)
add_custom_target(docs DEPENDS ${TX390_DOCS_OUTPUT}/html/index.html)
