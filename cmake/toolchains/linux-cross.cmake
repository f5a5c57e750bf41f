# Shared by the toolchain files of the Linux CPUs: Debian's cross gcc for the triplet, and the
# target's qemu as the emulator through which CMake and CTest start every program built here.
# The including file sets CALGRID_TARGET_TRIPLET and CMAKE_SYSTEM_PROCESSOR; the triplet's line of
# cmake/targets gives Debian's name for the CPU (the cache variable CALGRID_DEBIAN_ARCHITECTURE)
# and the CPU that qemu-user calls it (CALGRID_QEMU_CPU).
set(CMAKE_SYSTEM_NAME Linux)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../targets target_line
     REGEX "^[^# ]+ +${CALGRID_TARGET_TRIPLET} ")
if(NOT target_line)
  message(FATAL_ERROR "cmake/targets has no line for the triplet ${CALGRID_TARGET_TRIPLET}")
endif()
string(REGEX REPLACE " +" ";" target_line "${target_line}")
list(GET target_line 2 target_debian)
list(GET target_line 3 CALGRID_QEMU_CPU)
set(CALGRID_DEBIAN_ARCHITECTURE ${target_debian} CACHE STRING "Debian's name for the CPU the packages are for")
set(CMAKE_C_COMPILER ${CALGRID_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CALGRID_TARGET_TRIPLET}-g++)

# The emulator is run without a sysroot (-L): everything it starts is linked statically, and
# qemu-i386-static given -L hangs in a forked child. No binfmt registration is needed.
# Without it the program still builds, and its tests are reported as skipped.
find_program(CALGRID_QEMU_STATIC qemu-${CALGRID_QEMU_CPU}-static)
if(CALGRID_QEMU_STATIC)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALGRID_QEMU_STATIC})
endif()

# CMAKE_FIND_ROOT_PATH is left unset: rooting the search in the cross C library's directory would
# hide the multiarch packages for the target (GoogleTest, in /usr/lib/<multiarch>/), which CMake
# finds from the library architecture it reads from the compiler.
