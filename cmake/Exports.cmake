# A generation's export list (lines "ordinal name argument-bytes") is the one source of its
# exports: the Linux linker's version script and the Windows module-definition files all follow
# from it, so that the platforms cannot drift apart.

# The names of the list, in its order.
function(tx390_read_exports list_file out_names)
    file(STRINGS ${list_file} lines REGEX "^[0-9]")
    set(names)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[0-9]+ +([A-Za-z_0-9]+) +[0-9]+$" "\\1" name "${line}")
        list(APPEND names ${name})
    endforeach()
    set(${out_names} ${names} PARENT_SCOPE)
endfunction()

# Module-definition lines of the list. A stdcall name is decorated with its argument bytes
# (execute@20) where the 32-bit calling convention needs it; --kill-at then exports it plain.
function(tx390_def_lines list_file decorate out_text)
    file(STRINGS ${list_file} lines REGEX "^[0-9]")
    set(text)
    foreach(line IN LISTS lines)
        if(decorate)
            string(REGEX REPLACE "^([0-9]+) +([A-Za-z_0-9]+) +([0-9]+)$" "    \\2@\\3 @\\1" entry "${line}")
        else()
            string(REGEX REPLACE "^([0-9]+) +([A-Za-z_0-9]+) +([0-9]+)$" "    \\2 @\\1" entry "${line}")
        endif()
        string(APPEND text "${entry}\n")
    endforeach()
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# Writes, under <build>/exports:
#   <library>.map         the Linux version script (the list's names and the extra ones);
#   <library>.def         the module definition an application's toolchain makes an import
#                         library from (shipped beside the DLL);
#   <library>.link.def    what the DLL is linked with: the same entries and a nameless entry at
#                         ordinal 1, so that the export table starts at ordinal 1 even where the
#                         list leaves it empty. That entry's address is the image base, RVA 0,
#                         which is what an empty slot holds: looking it up finds nothing.
function(tx390_generate_export_files list_file library_name out_version_script out_def out_link_def)
    tx390_read_exports(${list_file} names)
    set(extra_linux ${ARGN})
    set(script "{\n  global:\n")
    foreach(name IN LISTS names extra_linux)
        string(APPEND script "    ${name};\n")
    endforeach()
    string(APPEND script "  local:\n    *;\n};\n")
    set(dir ${CMAKE_BINARY_DIR}/exports)
    file(WRITE ${dir}/${library_name}.map "${script}")

    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(decorate ON)
    else()
        set(decorate OFF)
    endif()
    tx390_def_lines(${list_file} ${decorate} entries)
    file(WRITE ${dir}/${library_name}.def "LIBRARY ${library_name}.dll\nEXPORTS\n${entries}")
    set(first_slot)
    file(STRINGS ${list_file} first REGEX "^1 ")
    if(NOT first)
        set(first_slot "    __tx390_empty_ordinal_1 = __ImageBase @1 NONAME DATA\n")
    endif()
    file(WRITE ${dir}/${library_name}.link.def
         "LIBRARY ${library_name}.dll\nEXPORTS\n${first_slot}${entries}")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
    set(${out_version_script} ${dir}/${library_name}.map PARENT_SCOPE)
    set(${out_def} ${dir}/${library_name}.def PARENT_SCOPE)
    set(${out_link_def} ${dir}/${library_name}.link.def PARENT_SCOPE)
endfunction()
