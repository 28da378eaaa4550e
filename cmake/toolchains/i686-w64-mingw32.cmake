# 32-bit Windows (the board's own target): the tests run under Wine (cmake/Wine.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TX390_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# SSE2 arithmetic, not the x87's 80-bit intermediates: the vector moves' shares must round as
# they do in every other build, so that the same call puts the same bytes on the bus.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
