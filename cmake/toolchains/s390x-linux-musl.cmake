# The big-endian IBM Z (s390x) program that ships: static, against musl (musl-dev:s390x), built
# by clang and linked by binutils' ld, since lld 14 has no s390x; without musl for s390x,
# Debian's gcc and glibc as in s390x-linux-gnu.cmake. The tests run it under qemu-s390x-static.
# The CPU's facts, its emulator and the fallback; also the toolchain of its glibc builds.
set(CALGRID_GLIBC_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/s390x-linux-gnu.cmake)
include(${CALGRID_GLIBC_TOOLCHAIN_FILE})
set(CALGRID_MUSL_TRIPLET s390x-linux-musl)
set(CALGRID_CLANG_TARGET s390x-linux-musl)
set(CALGRID_MUSL_LINKERS s390x-linux-gnu-ld)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
