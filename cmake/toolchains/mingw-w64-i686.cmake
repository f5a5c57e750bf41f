# Cross-building the 32-bit Windows program on Linux with mingw-w64; the tests run it under
# 32-bit Wine (wine32), whose loader /usr/bin/wine picks for a 32-bit program.
set(CALGRID_TARGET_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
