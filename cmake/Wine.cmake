# Cross-built Windows programs run under Wine: CTest, gtest and the test scripts start them through
# <build>/wine-run, which keeps a Wine prefix (<build>/wineprefix unless set; the presets share
# out/wineprefix, since a prefix holds about 1.3 GB of Wine's DLLs and runs 32- and 64-bit alike).
find_program(TX390_WINE wine REQUIRED)
set(TX390_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH
    "The Wine prefix the build's programs run in")
configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
