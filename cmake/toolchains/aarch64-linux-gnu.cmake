# Cross-building the Linux program for 64-bit ARM (arm64) with Debian's gcc; the tests run it under
# qemu-aarch64-static.
set(CALGRID_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
