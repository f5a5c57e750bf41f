# The 64-bit ARM (arm64) program that ships: static, against musl (musl-dev:arm64), built by
# clang; without musl for arm64, Debian's gcc and glibc as in aarch64-linux-gnu.cmake. The tests
# run it under qemu-aarch64-static.
# The CPU's facts, its emulator and the fallback; also the toolchain of its glibc builds.
set(CALGRID_GLIBC_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
include(${CALGRID_GLIBC_TOOLCHAIN_FILE})
set(CALGRID_MUSL_TRIPLET aarch64-linux-musl)
set(CALGRID_CLANG_TARGET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
