# Cross-building the Linux program for big-endian IBM Z (s390x) with Debian's gcc; the tests run it
# under qemu-s390x-static.
set(CALGRID_TARGET_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
