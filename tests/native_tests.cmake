# This machine's program: the unit and host tests, then the program run as a user would.
# Every zone file the system has is held to the check as well: tzdata's, which a bare build root
# may lack.
set(unit_tests_filter)
set(CALGRID_ZONEINFO_DIRECTORY /usr/share/zoneinfo)
if(NOT IS_DIRECTORY "${CALGRID_ZONEINFO_DIRECTORY}")
  set(CALGRID_ZONEINFO_DIRECTORY CALGRID_ZONEINFO_DIRECTORY-NOTFOUND)
endif()
calgrid_tests_need(ZoneFile.EveryZoneFileOfTheSystemReads
                   CALGRID_ZONEINFO_DIRECTORY "tzdata (/usr/share/zoneinfo)")
if(NOT calgrid_tools_found)
  set(unit_tests_filter TEST_FILTER "-ZoneFile.EveryZoneFileOfTheSystemReads")
endif()
gtest_discover_tests(unit_tests ${unit_tests_filter} DISCOVERY_MODE PRE_TEST)
gtest_discover_tests(host_tests DISCOVERY_MODE PRE_TEST)

# The end-to-end tests run the built program as a user would. The suites named Pinned pin the
# clock with faketime; without it they are skipped, and every other case still runs.
find_program(FAKETIME_PROGRAM faketime)
# The suite named ShippedZone needs a static musl program, as the release preset ships: it runs
# in the shipped.* copy alone, since this tree's program is a dynamic one.
set(end_to_end_filter TEST_FILTER "-ShippedZone.*")
calgrid_tests_need("Pinned*" FAKETIME_PROGRAM faketime)
if(NOT calgrid_tools_found)
  set(end_to_end_filter TEST_FILTER "-ShippedZone.*:Pinned*")
endif()
# The zone reader against glibc's own reading: every zone file of tzdata and a table of TZ
# strings in process, and the built program's month under faketime. 64-bit times, so that a
# 32-bit glibc reaches 2040 too.
add_executable(zone_oracle_tests zone_oracle_test.cpp)
target_link_libraries(zone_oracle_tests PRIVATE calgrid_tests_core GTest::gtest_main)
target_compile_definitions(zone_oracle_tests PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64
  CALGRID_PROGRAM="$<TARGET_FILE:calgrid>" FAKETIME_PROGRAM="${FAKETIME_PROGRAM}")
add_dependencies(zone_oracle_tests calgrid)
calgrid_tests_need("ZoneOracle.*" CALGRID_ZONEINFO_DIRECTORY "tzdata (/usr/share/zoneinfo)"
                   FAKETIME_PROGRAM faketime)
if(calgrid_tools_found)
  gtest_discover_tests(zone_oracle_tests DISCOVERY_MODE PRE_TEST)
endif()

add_executable(end_to_end_tests
  end_to_end/harness.cpp
  end_to_end/output_test.cpp
  end_to_end/output_failure_test.cpp
  end_to_end/today_test.cpp
  end_to_end/hostile_input_test.cpp)
target_link_libraries(end_to_end_tests PRIVATE calgrid_warnings GTest::gtest_main util)
calgrid_unity_tests(end_to_end_tests)
target_compile_definitions(end_to_end_tests PRIVATE
  CALGRID_PROGRAM="$<TARGET_FILE:calgrid>"
  CALGRID_PROGRAM_SANITIZED=$<BOOL:${CALGRID_SANITIZE_PROGRAM}>
  FAKETIME_PROGRAM="${FAKETIME_PROGRAM}")
add_dependencies(end_to_end_tests calgrid c_library_reason)
# Every end-to-end case, its memcheck.* and shipped.* copies too, carries the label end_to_end:
# CI runs them alone once more under a small stack, which only they can meet.
gtest_discover_tests(end_to_end_tests ${end_to_end_filter} DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS end_to_end)

# The program needs the C library and nothing else, however it is linked: no C++ runtime. The
# sanitized program alone needs the sanitizers' runtimes.
if(NOT CALGRID_SANITIZE_PROGRAM)
  add_test(NAME program.needs_only_the_c_library
           COMMAND "${CMAKE_COMMAND}" "-DREADELF=${CMAKE_READELF}" "-DPROGRAM=$<TARGET_FILE:calgrid>"
                   -P "${CMAKE_CURRENT_SOURCE_DIR}/needs-only-the-c-library.cmake")
endif()

# The C++ library's bounds checks, on whatever the flags say, end a run of code linked as the
# program is just as the library's own handler ends it; and such code still needs only the C
# library.
# libc++ 14 checks an index in its debug mode alone, which the program cannot have.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
  #include <cstddef>
  #if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
  #error no bounds checks outside the debug mode
  #endif
  int main() {}
]] CALGRID_LIBRARY_HAS_BOUNDS_CHECKS)
if(NOT CALGRID_SANITIZE_PROGRAM AND CALGRID_LIBRARY_HAS_BOUNDS_CHECKS)
  foreach(link IN ITEMS as_program with_library)
    add_executable(checked_index_${link} support/checked_index.cpp)
    target_compile_definitions(checked_index_${link} PRIVATE _GLIBCXX_ASSERTIONS)
    target_link_libraries(checked_index_${link} PRIVATE calgrid_program)
  endforeach()
  target_link_libraries(checked_index_as_program PRIVATE calgrid_library_checks)
  set_target_properties(checked_index_as_program PROPERTIES LINKER_LANGUAGE C)
  add_test(NAME program.library_checks_end_the_run
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/library-checks-end-the-run"
                   "$<TARGET_FILE:checked_index_as_program>" "$<TARGET_FILE:checked_index_with_library>")
  add_test(NAME program.library_checks_need_only_the_c_library
           COMMAND "${CMAKE_COMMAND}" "-DREADELF=${CMAKE_READELF}"
                   "-DPROGRAM=$<TARGET_FILE:checked_index_as_program>"
                   -P "${CMAKE_CURRENT_SOURCE_DIR}/needs-only-the-c-library.cmake")
endif()

# What asks for the sanitizers has them: the tests' core and its programs, and the program
# itself in a sanitized tree.
set(sanitized)
if(CALGRID_SANITIZE_UNIT_TESTS)
  list(APPEND sanitized unit_tests host_tests)
endif()
if(CALGRID_SANITIZE_PROGRAM)
  list(APPEND sanitized calgrid)
endif()
foreach(target IN LISTS sanitized)
  add_test(NAME sanitizers.${target}
           COMMAND "${CMAKE_COMMAND}" "-DREADELF=${CMAKE_READELF}" "-DPROGRAM=$<TARGET_FILE:${target}>"
                   -P "${CMAKE_CURRENT_SOURCE_DIR}/sanitizers-compiled-in.cmake")
endforeach()

# The same end-to-end cases with the program under valgrind's memcheck: any memory error or
# leak makes the program exit with status 99, which no case expects. Its report names no inlined
# frame: reading where the C library's and the program's code was inlined was a third of each
# start's time (0.55 s to 0.39 s, with nothing else running), a fifth of the suite's processor
# time, and finds no error that memcheck does not find without it.
option(CALGRID_MEMCHECK "Run the end-to-end tests again under valgrind" OFF)
if(CALGRID_MEMCHECK)
  find_program(VALGRIND_PROGRAM valgrind)
  calgrid_tests_need("memcheck.*" VALGRIND_PROGRAM valgrind)
  if(calgrid_tools_found)
    set(memcheck "${VALGRIND_PROGRAM} -q --error-exitcode=99 --read-inline-info=no --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible")
    gtest_discover_tests(end_to_end_tests
      TEST_PREFIX memcheck.
      ${end_to_end_filter}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "CALGRID_TEST_WRAPPER=${memcheck}" LABELS end_to_end)
  endif()
endif()

# What a typed field may put on a terminal, against oracles that did not come from our code:
# the text rule against Python's own UTF-8 decoder; the program on a pseudo-terminal read back
# through pyte, a terminal emulator; and a screenshot of lxterminal (VTE) under Xvfb.
find_program(CALGRID_PYTHON python3 PATHS /usr/bin)
calgrid_find_python_with(CALGRID_PYTHON_WITH_PYTE pyte)
calgrid_tests_need(terminal.text_against_python_decoder CALGRID_PYTHON python3)
if(calgrid_tools_found)
  add_executable(show_text_filter terminal/show_text_filter.cpp)
  target_link_libraries(show_text_filter PRIVATE calgrid_tests_core)
  add_test(NAME terminal.text_against_python_decoder
           COMMAND "${CALGRID_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/terminal/show_text_oracle.py"
                   "$<TARGET_FILE:show_text_filter>")
  # The comparison runs up to four worker processes; ctest should count them.
  set_tests_properties(terminal.text_against_python_decoder PROPERTIES PROCESSORS 4)
endif()
calgrid_tests_need(terminal.screen_in_pyte CALGRID_PYTHON_WITH_PYTE "python3 with pyte")
if(calgrid_tools_found)
  add_test(NAME terminal.screen_in_pyte
           COMMAND "${CALGRID_PYTHON_WITH_PYTE}" "${CMAKE_CURRENT_SOURCE_DIR}/terminal/screen_test.py"
                   "$<TARGET_FILE:calgrid>")
endif()
# The screenshot needs the X server, the terminal, ImageMagick's screenshot tool and the font
# the terminal is set to draw with; without that font no glyph is drawn, and no red either.
# The presets leave it out, since these are a desktop's packages; CI's vte step turns it on in
# the test tree, where it is taken of the program that ships too (shipped.terminal.screen_in_vte).
option(CALGRID_TEST_VTE "Run the program in lxterminal (VTE) under Xvfb and read the screenshot" ON)
if(CALGRID_TEST_VTE)
  find_program(XVFB_PROGRAM Xvfb)
  find_program(LXTERMINAL_PROGRAM lxterminal)
  find_program(IMAGEMAGICK_IMPORT_PROGRAM import)
  find_program(FC_LIST_PROGRAM fc-list)
  set(VTE_FONT)
  if(FC_LIST_PROGRAM)
    execute_process(COMMAND "${FC_LIST_PROGRAM}" "DejaVu Sans Mono" file OUTPUT_VARIABLE VTE_FONT
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  calgrid_tests_need(terminal.screen_in_vte CALGRID_PYTHON python3 XVFB_PROGRAM Xvfb
                     LXTERMINAL_PROGRAM lxterminal IMAGEMAGICK_IMPORT_PROGRAM "ImageMagick's import"
                     VTE_FONT "the font DejaVu Sans Mono")
  if(NOT calgrid_tools_found)
    calgrid_check_packages(packages screenshot)
    message(STATUS "calgrid: terminal.screen_in_vte's tools are in the Debian packages ${packages}")
  else()
    add_test(NAME terminal.screen_in_vte
             COMMAND "${CALGRID_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/terminal/vte-screenshot"
                     "$<TARGET_FILE:calgrid>" "${CMAKE_CURRENT_BINARY_DIR}/vte-screenshot.png")
    set(calgrid_screenshot_tests ON)
  endif()
endif()

# The program that ships is the release preset's static one (musl, where musl and its tools are
# installed), so the end-to-end suite runs against it too (shipped.* tests), after a test that
# builds it. faketime cannot reach a statically linked program, so the Pinned suites stay with
# the build's own dynamic program; the Today suite checks the shipped program's date against
# the real clock instead.
option(CALGRID_TEST_SHIPPED "Run the end-to-end tests again against the release program" OFF)
if(CALGRID_TEST_SHIPPED)
  calgrid_reference_program_fixture(shipped.build shipped)
  if(TEST shipped.build)
    # The reasons of its C library, which the harness finds beside it.
    add_test(NAME shipped.c_library_reason
             COMMAND "${CMAKE_COMMAND}" --build --preset release --target c_library_reason
             WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
    set_tests_properties(shipped.c_library_reason PROPERTIES FIXTURES_SETUP shipped
                                                             DEPENDS shipped.build)
  endif()
  # A tree can hold the other C library and still pass every case: which one it should hold is
  # worked out afresh, from the release preset and the packages installed.
  add_test(NAME shipped.c_library
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/shipped-c-library"
                   "${CALGRID_REFERENCE_PROGRAM}" "${CMAKE_COMMAND}")
  set_tests_properties(shipped.c_library PROPERTIES FIXTURES_REQUIRED shipped)
  # The same reading of a program this tree linked against the system's glibc.
  add_test(NAME shipped.c_library_of_a_glibc_program
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/shipped-c-library" --which
                   "$<TARGET_FILE:c_library_reason>")
  set_tests_properties(shipped.c_library_of_a_glibc_program PROPERTIES
                       PASS_REGULAR_EXPRESSION "^glibc\n$")
  # Its C library's own wide-character tables decide what reaches the terminal, so the
  # screenshot is taken of it as well.
  if(calgrid_screenshot_tests)
    add_test(NAME shipped.terminal.screen_in_vte
             COMMAND "${CALGRID_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/terminal/vte-screenshot"
                     "${CALGRID_REFERENCE_PROGRAM}" "${CMAKE_CURRENT_BINARY_DIR}/vte-screenshot-shipped.png")
    set_tests_properties(shipped.terminal.screen_in_vte PROPERTIES FIXTURES_REQUIRED shipped)
  endif()
  gtest_discover_tests(end_to_end_tests
    TEST_PREFIX shipped.
    TEST_FILTER "-Pinned*"
    DISCOVERY_MODE PRE_TEST
    PROPERTIES
      ENVIRONMENT "CALGRID_TEST_PROGRAM=${CALGRID_REFERENCE_PROGRAM}"
      FIXTURES_REQUIRED shipped
      LABELS end_to_end)
endif()
