# Cross-building the Linux program for 32-bit ARM with hardware floating point (armhf) with Debian's
# gcc; the tests run it under qemu-arm-static.
set(CALGRID_TARGET_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
