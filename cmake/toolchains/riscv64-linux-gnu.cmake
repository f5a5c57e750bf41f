# Cross-building the Linux program for 64-bit RISC-V (riscv64) with Debian's gcc; the tests run it
# under qemu-riscv64-static.
set(CALGRID_TARGET_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
