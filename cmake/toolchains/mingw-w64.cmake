# Cross-build for Windows with Debian's MinGW-w64, shared by the 32-bit and the 64-bit toolchain
# files, which set TX390_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first. The -posix compilers:
# GoogleTest needs their threads. Everything is linked statically, so that no MinGW runtime DLL
# has to lie beside the DLLs and programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TX390_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TX390_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TX390_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${TX390_MINGW_TRIPLET}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${TX390_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
