# 64-bit Windows: the tests run under Wine (cmake/Wine.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TX390_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
