# The 32-bit x86 (i386) program that ships: static, against musl (musl-dev:i386, which Debian
# keeps under the name i386-linux-musl), built by clang for i686, Debian's baseline; without musl
# for i386, Debian's gcc and glibc as in i686-linux-gnu.cmake. The tests run it under
# qemu-i386-static.
# The CPU's facts, its emulator and the fallback; also the toolchain of its glibc builds.
set(CALGRID_GLIBC_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/i686-linux-gnu.cmake)
include(${CALGRID_GLIBC_TOOLCHAIN_FILE})
set(CALGRID_MUSL_TRIPLET i386-linux-musl)
set(CALGRID_CLANG_TARGET i686-linux-musl)
# The i686 is clang 14's own choice for this triplet too; it is named so that the baseline rests
# on no compiler's default (tests/cross/check-baseline-instructions holds the program to it).
# -march alone would also tune for the i686 itself; the tuning stays clang's generic one.
set(CALGRID_CPU_FLAGS -march=i686 -mtune=generic)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
