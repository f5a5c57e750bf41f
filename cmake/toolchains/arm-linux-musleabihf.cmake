# The 32-bit ARM, hard float (armhf) program that ships: static, against musl (musl-dev:armhf),
# built by clang for Debian's armhf baseline (ARMv7-A, Thumb-2, VFPv3-D16, no NEON); without
# musl for armhf, Debian's gcc and glibc as in arm-linux-gnueabihf.cmake. The tests run it under
# qemu-arm-static.
# The CPU's facts, its emulator and the fallback; also the toolchain of its glibc builds.
set(CALGRID_GLIBC_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
include(${CALGRID_GLIBC_TOOLCHAIN_FILE})
set(CALGRID_MUSL_TRIPLET arm-linux-musleabihf)
set(CALGRID_CLANG_TARGET arm-linux-musleabihf)
set(CALGRID_CPU_FLAGS -march=armv7-a -mfpu=vfpv3-d16 -mthumb)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
