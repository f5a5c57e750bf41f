# A Windows tree's tests: every one runs under Wine.
target_link_options(unit_tests PRIVATE -static)
find_program(WINEBOOT_PROGRAM wineboot)
calgrid_tests_need("the Windows tests" WINEBOOT_PROGRAM "wine (wineboot)")
if(NOT calgrid_tools_found)
  return()
endif()
# Every Wine start after the first shares the prefix that the first one lays out, or lays out
# again when this build's programs no longer start in it (one made under other Wine packages).
add_executable(launch "${CMAKE_CURRENT_LIST_DIR}/launch.cpp")
target_link_options(launch PRIVATE -static)
add_test(NAME wine.prefix COMMAND "${CMAKE_CURRENT_LIST_DIR}/wine-prefix"
                                  "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:launch>")
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
# Listing the unit tests is the first Wine start, as ctest reads the test list, before any
# test: the prefix is checked (and laid out) by a script that ctest reads just before.
file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/wine_prefix.cmake" CONTENT
"execute_process(COMMAND \"${CMAKE_CURRENT_LIST_DIR}/wine-prefix\" \"${CMAKE_BINARY_DIR}\"
                        \"$<TARGET_FILE:launch>\" RESULT_VARIABLE status)
if(status)
  message(WARNING \"calgrid: no Wine prefix that starts this build's programs\")
endif()
file(WRITE \"${CMAKE_BINARY_DIR}/wine-retries.log\" \"\")
")
# The starts that Wine failed before the program ran and a check's harness tried again
# (start.h), one line each, emptied as ctest starts: ctest shows nothing of a check that passed,
# so the run's caller shows this file.
set(retry_log "CALGRID_RETRY_LOG=${CMAKE_BINARY_DIR}/wine-retries.log")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                                       "${CMAKE_CURRENT_BINARY_DIR}/wine_prefix.cmake")
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                     PROPERTIES FIXTURES_REQUIRED wine)

# The end-to-end cases: the Windows program's bytes against the Linux program's, built by a test
# that runs before those that compare with it.
calgrid_reference_program_fixture(windows.linux_program linux)
# Today's month is compared under a clock that a preload of the check's own pins, built by the
# check for each width of Linux process that the run starts: 64-bit, and 32-bit as well for a
# 32-bit program, whose Wine loader is a 32-bit one.
find_program(CALGRID_PIN_CC NAMES cc gcc)
set(pin_compilers "${CALGRID_PIN_CC}")
set(pin_tools CALGRID_PIN_CC "a C compiler for this machine (cc)")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(CALGRID_PIN_CC32 i686-linux-gnu-gcc)
  list(APPEND pin_compilers "${CALGRID_PIN_CC32}")
  list(APPEND pin_tools CALGRID_PIN_CC32 i686-linux-gnu-gcc)
endif()
calgrid_tests_need(windows.end_to_end ${pin_tools})
if(calgrid_tools_found)
  list(JOIN pin_compilers ":" pin_compilers)
  add_test(NAME windows.end_to_end
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/compare-under-wine"
                   "$<TARGET_FILE:calgrid>" "$<TARGET_FILE:launch>" "${CALGRID_REFERENCE_PROGRAM}"
                   "${pin_compilers}")
  # Both checks start Wine under several Unix locales in one prefix; run side by side, on two
  # cores, every start of the second failed.
  # No check inside waits against a clock, however busy the machine; a hang ends here.
  set_tests_properties(windows.end_to_end PROPERTIES FIXTURES_REQUIRED "wine;linux"
                                                     RESOURCE_LOCK wine_locales TIMEOUT 1800
                                                     ENVIRONMENT "${retry_log}")
endif()

# The console, cell by cell: what the program leaves in a screen buffer, read back. Its harness's
# retry of a start that Wine failed is checked with a preload of the check's own, built by the
# same compilers as the clock pin.
add_executable(console_cells "${CMAKE_CURRENT_LIST_DIR}/console_cells.cpp")
target_link_libraries(console_cells PRIVATE calgrid_warnings)
target_link_options(console_cells PRIVATE -static)
calgrid_tests_need(windows.console_cells ${pin_tools})
if(calgrid_tools_found)
  add_test(NAME windows.console_cells
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/check-console-cells"
                   "$<TARGET_FILE:calgrid>" "$<TARGET_FILE:console_cells>"
                   "${CALGRID_REFERENCE_PROGRAM}" "${pin_compilers}")
  set_tests_properties(windows.console_cells PROPERTIES FIXTURES_REQUIRED "wine;linux"
                                                        RESOURCE_LOCK wine_locales TIMEOUT 1800
                                                        ENVIRONMENT "${retry_log}")
endif()
