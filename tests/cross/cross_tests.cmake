# A build for another CPU, proved through its emulator: the unit tests; a share of the zone
# reader against that CPU's glibc; the native end-to-end harness started against this program
# through the emulator; every year view and a spread of month views against the native
# program's bytes; today's month from clocks past 2038; and the layout that `cmake --install`
# gives. Everything the emulator starts is linked statically, so it needs no sysroot.
add_test(NAME cross.install
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cross/check-install" "${CMAKE_COMMAND}"
                 "${PROJECT_BINARY_DIR}" "${CALGRID_DEBIAN_ARCHITECTURE}")

# The zone reader against glibc's localtime_r for this CPU (tests/zone_oracle_test.cpp), in the
# trees that build GoogleTest programs; 64-bit times, so that a 32-bit glibc reaches 2040 too.
if(googletest_programs)
  add_executable(zone_oracle_tests "${PROJECT_SOURCE_DIR}/tests/zone_oracle_test.cpp")
  target_link_libraries(zone_oracle_tests PRIVATE calgrid_tests_core GTest::gtest_main)
  target_compile_definitions(zone_oracle_tests PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
# The share of the comparison that runs under the emulator, a dozen zones of the kinds that
# differ (the whole of tzdata would take minutes there): both hemispheres, DST of half an hour
# (Lord Howe) and below standard time (Dublin), a 45-minute offset, rule times past 24 h
# (Santiago) and below 0 (Nuuk), transitions written out far past 2037 (Casablanca), leap
# seconds (right/), no DST at all; and the whole table of TZ strings.
set(oracle_zones Europe/London America/New_York Australia/Lord_Howe Pacific/Chatham Europe/Dublin
                 Africa/Casablanca America/Santiago Antarctica/Troll Asia/Kolkata right/Europe/Berlin
                 America/Nuuk Asia/Tokyo)
list(JOIN oracle_zones " " oracle_zones)

# Everything else runs the program, and so needs the emulator.
calgrid_tests_need("unit_tests, host_tests, cross.*" CALGRID_QEMU_STATIC
                   "qemu-${CALGRID_QEMU_CPU}-static")
if(NOT calgrid_tools_found)
  return()
endif()

# glibc reads a locale's files only in the byte order they were compiled in, and this machine's
# are little-endian: for a big-endian CPU the C.UTF-8 that the unit tests ask for is compiled
# again, by a test that runs before them.
set(unit_test_properties "")
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  find_program(LOCALEDEF_PROGRAM localedef REQUIRED)
  set(locales "${PROJECT_BINARY_DIR}/big-endian-locales")
  file(MAKE_DIRECTORY "${locales}")
  add_test(NAME cross.big_endian_locale
           COMMAND "${LOCALEDEF_PROGRAM}" --big-endian -i C -f UTF-8 "${locales}/C.UTF-8")
  set_tests_properties(cross.big_endian_locale PROPERTIES FIXTURES_SETUP locale)
  set(unit_test_properties ENVIRONMENT "LOCPATH=${locales}" FIXTURES_REQUIRED locale)
endif()

if(CALGRID_C_LIBRARY STREQUAL "musl")
  # The GoogleTest programs need the C++ library, which a musl tree has not: they come from a
  # glibc tree of the same sources for the same CPU (its gcc toolchain), made inside this one.
  include(ExternalProject)
  set(glibc_tree "${PROJECT_BINARY_DIR}/glibc-tests")
  ExternalProject_Add(glibc_tests
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${glibc_tree}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${CALGRID_GLIBC_TOOLCHAIN_FILE}" -DBUILD_TESTING=ON
               "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}" "-DCALGRID_WERROR=${CALGRID_WERROR}"
               "-DCALGRID_GTEST_FROM_SOURCE=${CALGRID_GTEST_FROM_SOURCE}"
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${glibc_tree}" --target unit_tests host_tests
                                                                zone_oracle_tests
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${glibc_tree}/tests/unit_tests" "${glibc_tree}/tests/host_tests"
                     "${glibc_tree}/tests/zone_oracle_tests")
  add_test(NAME cross.zone_oracle COMMAND "${CALGRID_QEMU_STATIC}" "${glibc_tree}/tests/zone_oracle_tests")
  foreach(tests IN ITEMS unit_tests host_tests)
    add_test(NAME cross.${tests} COMMAND "${CALGRID_QEMU_STATIC}" "${glibc_tree}/tests/${tests}")
    if(unit_test_properties)
      set_tests_properties(cross.${tests} PROPERTIES ${unit_test_properties})
    endif()
  endforeach()
else()
  target_link_options(zone_oracle_tests PRIVATE -static)
  add_test(NAME cross.zone_oracle COMMAND "${CALGRID_QEMU_STATIC}" "$<TARGET_FILE:zone_oracle_tests>")
  foreach(tests IN ITEMS unit_tests host_tests)
    target_link_options(${tests} PRIVATE -static)
    if(unit_test_properties)
      gtest_discover_tests(${tests} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                           PROPERTIES ${unit_test_properties})
    else()
      gtest_discover_tests(${tests} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
    endif()
  endforeach()
endif()

set_tests_properties(cross.zone_oracle PROPERTIES ENVIRONMENT "CALGRID_ORACLE_ZONES=${oracle_zones}")

# The native builds that the cross program is held against: the release program's bytes, and
# the test build's end-to-end harness (the release and test presets).
set(native_end_to_end_tests "${PROJECT_SOURCE_DIR}/build/test/tests/end_to_end_tests")
set(CALGRID_NATIVE_END_TO_END_TESTS "${native_end_to_end_tests}"
    CACHE FILEPATH "The native end-to-end harness, run against the cross program")
# Unless other programs were named, this build makes them itself, in a test that runs before any
# that uses them.
if(CALGRID_REFERENCE_PROGRAM STREQUAL CALGRID_RELEASE_PROGRAM AND
   CALGRID_NATIVE_END_TO_END_TESTS STREQUAL native_end_to_end_tests)
  add_test(NAME cross.native_builds
           COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_CURRENT_SOURCE_DIR}/cross/build-native.cmake")
  set_tests_properties(cross.native_builds PROPERTIES FIXTURES_SETUP native)
endif()
# faketime's preload reaches only a dynamically linked qemu, which then serves the guest's clock
# through the host's C library.
find_program(FAKETIME_PROGRAM faketime)
find_program(CALGRID_QEMU_DYNAMIC qemu-${CALGRID_QEMU_CPU})

# The suites named Pinned need faketime inside the program, which a static guest cannot have;
# the pinned clock is checked below from outside the emulator instead.
add_test(NAME cross.end_to_end COMMAND "${CALGRID_NATIVE_END_TO_END_TESTS}" --gtest_filter=-Pinned*)
set_tests_properties(cross.end_to_end PROPERTIES FIXTURES_REQUIRED native
  ENVIRONMENT "CALGRID_TEST_PROGRAM=$<TARGET_FILE:calgrid>;CALGRID_TEST_WRAPPER=${CALGRID_QEMU_STATIC}")

# It keeps every core busy by itself.
add_test(NAME cross.every_view
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cross/compare-with-native"
                 "${CALGRID_REFERENCE_PROGRAM}" "${CALGRID_QEMU_STATIC}" "$<TARGET_FILE:calgrid>")
set_tests_properties(cross.every_view PROPERTIES RUN_SERIAL TRUE FIXTURES_REQUIRED native)

calgrid_tests_need(cross.pinned_clock FAKETIME_PROGRAM faketime
                   CALGRID_QEMU_DYNAMIC qemu-${CALGRID_QEMU_CPU})
if(calgrid_tools_found)
  add_test(NAME cross.pinned_clock
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cross/pinned-clock" "${CALGRID_REFERENCE_PROGRAM}"
                   "${FAKETIME_PROGRAM}" "${CALGRID_QEMU_DYNAMIC}" "$<TARGET_FILE:calgrid>")
  set_tests_properties(cross.pinned_clock PROPERTIES FIXTURES_REQUIRED native)
endif()


# Debian's baseline for the CPU. qemu's Cortex-R5F has armhf's (ARMv7, Thumb-2, VFPv3-D16) and
# traps NEON and the upper 16 double registers; its Pentium II has the i686's and traps SSE and
# SSE2, but every qemu CPU that has SSE2 runs SSE3 and later too, and an instruction on a path
# that no test takes is never run: so the i386 program's instructions are read as well. Each
# probe is one instruction of a feature, beyond the baseline (with the option that lets the
# assembler take it) or within it, which shows that the emulated CPU stands for the baseline.
if(CALGRID_DEBIAN_ARCHITECTURE STREQUAL "armhf")
  set(baseline_cpu cortex-r5f)
  set(beyond_baseline NEON:-mfpu=neon VFP_D32:-mfpu=vfpv3)
  set(within_baseline VFP_D16)
elseif(CALGRID_DEBIAN_ARCHITECTURE STREQUAL "i386")
  set(baseline_cpu pentium2)
  set(beyond_baseline SSE:-msse SSE2:-msse2)
  set(within_baseline CMOV)
else()
  return()
endif()
set(beyond_probes "")
set(within_probes "")
foreach(probe IN LISTS beyond_baseline within_baseline)
  string(REPLACE ":" ";" probe "${probe}")
  list(POP_FRONT probe feature)
  string(TOLOWER "cpu_probe_${feature}" target)
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/cross/cpu_probe.c")
  target_compile_definitions(${target} PRIVATE CALGRID_PROBE_${feature})
  target_compile_options(${target} PRIVATE ${probe})
  if(NOT CALGRID_C_LIBRARY STREQUAL "musl")
    target_link_options(${target} PRIVATE -static)  # musl's link rule is static already
  endif()
  if(probe)
    list(APPEND beyond_probes "$<TARGET_FILE:${target}>")
  else()
    list(APPEND within_probes "$<TARGET_FILE:${target}>")
  endif()
endforeach()
add_test(NAME cross.baseline_cpu
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cross/check-baseline-cpu" "${CALGRID_QEMU_STATIC}"
                 ${baseline_cpu} "${CALGRID_REFERENCE_PROGRAM}" "$<TARGET_FILE:calgrid>"
                 ${beyond_probes} -- ${within_probes})
set_tests_properties(cross.baseline_cpu PROPERTIES RUN_SERIAL TRUE FIXTURES_REQUIRED native)

if(CALGRID_DEBIAN_ARCHITECTURE STREQUAL "i386")
  # A static glibc holds SSE2 variants of its string functions, chosen only on a CPU that has
  # SSE2: there, the program's own code is read instead of the whole program.
  if(CALGRID_C_LIBRARY STREQUAL "musl")
    set(read_files "$<TARGET_FILE:calgrid>")
  else()
    set(read_files "$<TARGET_FILE:calgrid_core>" "$<TARGET_OBJECTS:calgrid>")
  endif()
  add_test(NAME cross.baseline_instructions
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cross/check-baseline-instructions"
                   "${CMAKE_OBJDUMP}" "$<TARGET_FILE:cpu_probe_sse2>" ${read_files}
           COMMAND_EXPAND_LISTS)
endif()
