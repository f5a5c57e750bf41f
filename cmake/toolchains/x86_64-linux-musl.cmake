# The x86-64 program that ships: static, against musl, built by clang with libc++'s headers and
# no C++ runtime. On a machine without musl (or that is no x86-64 one) the compilers stay the
# system's, and the program is today's static glibc one; configuring warns.
set(CALGRID_MUSL_TRIPLET x86_64-linux-musl)
set(CALGRID_CLANG_TARGET x86_64-linux-musl)
set(CALGRID_TARGET_TRIPLET x86_64-linux-gnu)
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CALGRID_MUSL_MISSING "x86-64 processor")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
