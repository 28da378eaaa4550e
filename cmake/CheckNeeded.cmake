# cmake -DLIBRARY=<lib.so> [-DSANITIZED=ON] -P CheckNeeded.cmake, or include() it and call
# tx390_check_needed(<lib.so> <sanitized>).
# Fails unless the library needs only the C library and the loader: libc, libm (the library's
# own fmod and sqrt), the dynamic loader itself (its thread-local storage), and libdl or libpthread
# where an older glibc keeps dlopen or the mutex there. The C++ runtime is linked in, so
# libstdc++ and libgcc_s must not appear. A sanitized build also needs its sanitizer runtimes,
# which the compiler links as shared libraries; nothing else is allowed there either.
function(tx390_check_needed library sanitized)
    execute_process(COMMAND readelf -d ${library} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "readelf failed on ${library}")
    endif()
    set(allowed "^(libc|libm|libdl|libpthread)\\.so\\.[0-9]+$|^ld-linux(-x86-64)?\\.so\\.[0-9]+$")
    if(sanitized)
        string(APPEND allowed "|^lib(asan|ubsan|tsan)\\.so\\.[0-9]+$")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" entries "${out}")
    set(needed)
    set(refused)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" name "${entry}")
        list(APPEND needed ${name})
        if(NOT name MATCHES "${allowed}")
            list(APPEND refused ${name})
        endif()
    endforeach()
    if(NOT needed)
        message(FATAL_ERROR "${library} needs nothing at all: not what readelf shows of a library")
    endif()
    if(refused)
        message(FATAL_ERROR "${library} needs ${refused} (all: ${needed}); only the C library and "
                            "the loader are allowed")
    endif()
    message(STATUS "${library} needs only ${needed}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tx390_check_needed(${LIBRARY} "${SANITIZED}")
endif()
