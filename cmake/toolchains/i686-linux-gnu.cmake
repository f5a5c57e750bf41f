# Cross-building the Linux program for 32-bit x86 (i386) with Debian's gcc; the tests run it under
# qemu-i386-static.
set(CALGRID_TARGET_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CALGRID_QEMU_CPU i386)
set(CALGRID_DEBIAN_ARCHITECTURE i386 CACHE STRING "Debian's name for the CPU the packages are for")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
