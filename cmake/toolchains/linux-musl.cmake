# Shared by the musl toolchain files: clang 14 builds a static program against Debian's musl
# (musl-dev, for another CPU musl-dev:ARCH through multiarch) with the header parts of libc++ 14
# and no C++ runtime at all; gcc's libgcc supplies the helpers that the compiler may call.
# clang does not find Debian's musl layout by itself, so every path is given: nothing of the
# build machine's glibc can slip in.
#
# The including file sets
#   CALGRID_MUSL_TRIPLET   the directory name of Debian's musl (/usr/include/T, /usr/lib/T)
#   CALGRID_CLANG_TARGET   clang's --target
#   CALGRID_TARGET_TRIPLET the GNU triplet of the same CPU: its binutils and its libgcc
#   CALGRID_CPU_FLAGS      (optional) what pins the CPU to Debian's baseline for it
#   CALGRID_MUSL_LINKERS   (optional) the linker's names; by default LLVM's lld 14, which lays a
#                          program out without padding its file to the largest page size (64 KiB
#                          on arm64: binutils' ld makes the arm64 program 67 KB, lld 38 KB)
#   CALGRID_MUSL_MISSING   (optional) why musl cannot be had at all, when the including file
#                          knows already (a machine of another CPU)
# When musl, clang or libc++'s headers are missing, the compilers stay as the including file
# left them (today's static glibc program), CALGRID_MUSL_MISSING says what is missing, and
# configuring warns. CALGRID_C_LIBRARY names the C library the program is linked with.
# CALGRID_STATIC_PIE (a cache variable) asks for a static position-independent program.
#
# A tree keeps the compilers of its first configure. So that a tree configured before musl was
# installed (or after it was removed) cannot go on silently with the other C library, the choice
# is kept in the cache, and a configure that would choose differently stops and asks for a fresh
# one.

# chosen_c_library LIBRARY: records the choice, or stops if the tree was made with the other.
function(chosen_c_library library)
  if(DEFINED CACHE{CALGRID_C_LIBRARY} AND NOT "$CACHE{CALGRID_C_LIBRARY}" STREQUAL library)
    if(library STREQUAL musl)
      set(why "musl and its tools are here now")
    else()
      set(why "there is no ${CALGRID_MUSL_MISSING} here now")
    endif()
    message(FATAL_ERROR "calgrid: this tree was configured for a program linked against "
                        "${CALGRID_C_LIBRARY}, "
                        "but ${why}, and a tree keeps the compilers it was first configured with. "
                        "Configure it afresh: cmake --fresh ... (cmake --workflow --preset NAME "
                        "--fresh), or remove ${CMAKE_BINARY_DIR}.")
  endif()
  set(CALGRID_C_LIBRARY ${library} CACHE INTERNAL "The C library the program is linked with")
endfunction()

if(NOT DEFINED CALGRID_MUSL_MISSING)
  set(CALGRID_MUSL_MISSING "")
endif()
set(musl_include "/usr/include/${CALGRID_MUSL_TRIPLET}")
set(musl_lib "/usr/lib/${CALGRID_MUSL_TRIPLET}")

if(NOT DEFINED CALGRID_MUSL_LINKERS)
  set(CALGRID_MUSL_LINKERS ld.lld-14 ld.lld)
endif()
if(CALGRID_MUSL_MISSING STREQUAL "" AND
   (NOT EXISTS "${musl_lib}/libc.a" OR NOT EXISTS "${musl_include}/stdlib.h"))
  set(CALGRID_MUSL_MISSING "musl for ${CALGRID_MUSL_TRIPLET} (${musl_lib}/libc.a)")
endif()
if(CALGRID_MUSL_MISSING STREQUAL "")
  find_program(CALGRID_CLANGXX NAMES clang++-14 clang++)
  find_program(CALGRID_CLANG NAMES clang-14 clang)
  find_program(CALGRID_MUSL_LINKER NAMES ${CALGRID_MUSL_LINKERS})
  if(NOT CALGRID_CLANGXX OR NOT CALGRID_CLANG)
    set(CALGRID_MUSL_MISSING "clang")
  elseif(NOT CALGRID_MUSL_LINKER)
    list(GET CALGRID_MUSL_LINKERS 0 linker)
    set(CALGRID_MUSL_MISSING "linker for ${CALGRID_TARGET_TRIPLET} (${linker})")
  else()
    # libc++'s headers beside the clang they belong to (/usr/lib/llvm-14/bin/clang++).
    file(REAL_PATH "${CALGRID_CLANGXX}" clang_path)
    get_filename_component(llvm_root "${clang_path}/../.." ABSOLUTE)
    set(libcxx_include "${llvm_root}/include/c++/v1")
    execute_process(COMMAND "${CALGRID_CLANGXX}" -print-resource-dir
                    OUTPUT_VARIABLE clang_resource OUTPUT_STRIP_TRAILING_WHITESPACE)
    # libgcc as clang finds it for the GNU triplet of the CPU; a bare name means not found.
    execute_process(COMMAND "${CALGRID_CLANG}" --target=${CALGRID_TARGET_TRIPLET} -print-libgcc-file-name
                    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${libcxx_include}/__config")
      set(CALGRID_MUSL_MISSING "libc++'s headers (${libcxx_include}/__config)")
    elseif(NOT IS_ABSOLUTE "${libgcc}" OR NOT EXISTS "${libgcc}")
      set(CALGRID_MUSL_MISSING "libgcc for ${CALGRID_TARGET_TRIPLET}")
    endif()
  endif()
endif()

if(NOT CALGRID_MUSL_MISSING STREQUAL "")
  # Linux's usual C library is glibc; what another system has, it names itself.
  if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
    set(system_library glibc)
    set(system_words "the system's C library (glibc)")
  else()
    set(system_library "the system's C library")
    set(system_words "the system's C library")
  endif()
  # CMake reads a toolchain file more than once a configure, and again in each of its trial
  # builds: say it once.
  get_property(warned GLOBAL PROPERTY CALGRID_MUSL_WARNED)
  if(NOT PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE" AND NOT warned)
    set_property(GLOBAL PROPERTY CALGRID_MUSL_WARNED TRUE)
    message(WARNING "calgrid: no ${CALGRID_MUSL_MISSING} here, so the program is not the musl one "
                    "that ships: it is linked against ${system_words}, "
                    "statically where the system can")
  endif()
  chosen_c_library(${system_library})
  return()
endif()

chosen_c_library(musl)
set(CMAKE_C_COMPILER "${CALGRID_CLANG}")
set(CMAKE_CXX_COMPILER "${CALGRID_CLANGXX}")
set(CMAKE_C_COMPILER_TARGET ${CALGRID_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${CALGRID_CLANG_TARGET})
# The binutils of the CPU, not whatever clang or CMake would guess for a musl triplet.
foreach(tool ar ranlib strip objcopy objdump readelf nm)
  string(TOUPPER ${tool} variable)
  find_program(CMAKE_${variable} ${CALGRID_TARGET_TRIPLET}-${tool} REQUIRED)
endforeach()

# Headers: libc++ first (its C wrappers include_next the C library's), the compiler's own, musl.
# _LIBCPP_HAS_MUSL_LIBC is what a libc++ built for musl records in its __config_site; Debian's
# records glibc.
string(JOIN " " c_flags ${CALGRID_CPU_FLAGS} -nostdinc
       -isystem "${clang_resource}/include" -isystem "${musl_include}")
string(JOIN " " cxx_flags ${CALGRID_CPU_FLAGS} -nostdinc -isystem "${libcxx_include}"
       -isystem "${clang_resource}/include" -isystem "${musl_include}" -D_LIBCPP_HAS_MUSL_LIBC)
set(CMAKE_C_FLAGS_INIT "${c_flags}")
set(CMAKE_CXX_FLAGS_INIT "${cxx_flags}")

# The link, in the order a static C program needs: the start files, the objects, then musl and
# libgcc (each may call the other), then the end files. No C++ runtime: a program that needs
# compiled C++ library code fails to link here. The start files are in the link rule rather than
# the cached link flags, so that changing CALGRID_STATIC_PIE in a tree changes them too.
get_filename_component(libgcc_dir "${libgcc}" DIRECTORY)
option(CALGRID_STATIC_PIE "Link a static position-independent program (musl's rcrt1.o)" OFF)
if(CALGRID_STATIC_PIE)
  set(static_option -static-pie)
  set(start "${musl_lib}/rcrt1.o" "${musl_lib}/crti.o" "${libgcc_dir}/crtbeginS.o")
  set(end "${libgcc_dir}/crtendS.o" "${musl_lib}/crtn.o")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(static_option -static)
  set(start "${musl_lib}/crt1.o" "${musl_lib}/crti.o" "${libgcc_dir}/crtbeginT.o")
  set(end "${libgcc_dir}/crtend.o" "${musl_lib}/crtn.o")
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
endif()
# CMake passes the compile flags to the link too, where -nostdinc means nothing: -Qunused-arguments
# keeps clang from saying so at every link. No read-only-after-relocation segment: only a dynamic
# linker applies one, and musl's static start-up has none, so it would protect nothing and cost a
# mapping at every start (of 260 us, about 8 us: the wall time against the musl floor went from
# 1.09 to 1.06 in one interleaved run).
string(JOIN " " link_flags ${CALGRID_CPU_FLAGS} -Qunused-arguments "--ld-path=${CALGRID_MUSL_LINKER}"
       -nostdlib -Wl,-z,norelro)
string(JOIN " " libraries -Wl,--start-group "${musl_lib}/libc.a" "${libgcc}" -Wl,--end-group ${end})
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
foreach(language C CXX)
  string(JOIN " " CMAKE_${language}_LINK_EXECUTABLE "<CMAKE_${language}_COMPILER> <FLAGS>"
         "<CMAKE_${language}_LINK_FLAGS> <LINK_FLAGS>" ${static_option} ${start}
         "<OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
  set(CMAKE_${language}_STANDARD_LIBRARIES "${libraries}")
endforeach()
