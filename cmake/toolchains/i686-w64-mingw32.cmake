# Cross-build for Windows with Debian's MinGW-w64 (the -posix compilers: GoogleTest needs their
# threads). Everything is linked statically, so that no MinGW runtime DLL has to lie beside the
# DLLs and programs. The tests run under Wine, in a prefix of the build (tests/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TX390_MINGW_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${TX390_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TX390_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TX390_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${TX390_MINGW_TRIPLET}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${TX390_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic, not the x87's 80-bit intermediates: the vector moves' shares must round as
# they do in every other build, so that the same call puts the same bytes on the bus.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
