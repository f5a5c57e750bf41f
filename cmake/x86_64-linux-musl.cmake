# The x86-64 program that ships: static, against musl, built by clang with libc++'s headers and
# no C++ runtime. On a machine without musl (or that is no x86-64 one) the compilers stay the
# system's, and the program is today's static glibc one; configuring warns.
set(CALGRID_MUSL_TRIPLET x86_64-linux-musl)
set(CALGRID_CLANG_TARGET x86_64-linux-musl)
set(CALGRID_TARGET_TRIPLET x86_64-linux-gnu)
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
else()
  set(CALGRID_C_LIBRARY glibc CACHE INTERNAL "The C library the program is linked with")
  set(CALGRID_MUSL_MISSING "an x86-64 machine")
  # CMake reads a toolchain file more than once a configure, and again in each of its trial
  # builds: say it once.
  get_property(warned GLOBAL PROPERTY CALGRID_MUSL_WARNED)
  if(NOT PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE" AND NOT warned)
    set_property(GLOBAL PROPERTY CALGRID_MUSL_WARNED TRUE)
    message(WARNING "calgrid: this is no x86-64 machine, so the program is not the musl one "
                    "that ships: it is linked against the system's C library, statically where "
                    "the system can")
  endif()
endif()
