# Cross-building the Linux program for 64-bit RISC-V (riscv64) with Debian's gcc; the tests run it
# under qemu-riscv64-static.
set(CALGRID_TARGET_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CALGRID_QEMU_CPU riscv64)
set(CALGRID_DEBIAN_ARCHITECTURE riscv64 CACHE STRING "Debian's name for the CPU the packages are for")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
