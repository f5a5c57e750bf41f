# Cross-building the Linux program for 32-bit x86 (i386) with Debian's gcc; the tests run it under
# qemu-i386-static.
set(CALGRID_TARGET_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
