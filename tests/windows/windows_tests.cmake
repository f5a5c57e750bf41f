# A Windows tree's tests: every one runs under Wine.
target_link_options(unit_tests PRIVATE -static)
find_program(WINEBOOT_PROGRAM wineboot)
calgrid_tests_need("the Windows tests" WINEBOOT_PROGRAM "wine (wineboot)")
if(NOT calgrid_tools_found)
  return()
endif()
# Every Wine start after the first shares the prefix that the first one lays out.
add_test(NAME wine.prefix COMMAND wineboot --init)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
# Listing the tests is the first Wine start of a fresh build, which lays out the prefix.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                     PROPERTIES FIXTURES_REQUIRED wine)

# The end-to-end cases: the Windows program's bytes against the Linux program's, built by a test
# that runs before those that compare with it.
calgrid_reference_program_fixture(windows.linux_program linux)
add_executable(launch "${CMAKE_CURRENT_LIST_DIR}/launch.cpp")
target_link_options(launch PRIVATE -static)
# Today's month is compared under a clock that faketime pins.
find_program(FAKETIME_PROGRAM faketime)
calgrid_tests_need(windows.end_to_end FAKETIME_PROGRAM faketime)
if(calgrid_tools_found)
  add_test(NAME windows.end_to_end
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/compare-under-wine"
                   "$<TARGET_FILE:calgrid>" "$<TARGET_FILE:launch>" "${CALGRID_REFERENCE_PROGRAM}")
  # Both checks start Wine under several Unix locales in one prefix; run side by side, on two
  # cores, every start of the second failed.
  set_tests_properties(windows.end_to_end PROPERTIES FIXTURES_REQUIRED "wine;linux"
                                                     RESOURCE_LOCK wine_locales)
endif()

# The console, cell by cell: what the program leaves in a screen buffer, read back.
add_executable(console_cells "${CMAKE_CURRENT_LIST_DIR}/console_cells.cpp")
target_link_libraries(console_cells PRIVATE calgrid_warnings)
target_link_options(console_cells PRIVATE -static)
add_test(NAME windows.console_cells
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/check-console-cells"
                 "$<TARGET_FILE:calgrid>" "$<TARGET_FILE:console_cells>"
                 "${CALGRID_REFERENCE_PROGRAM}")
set_tests_properties(windows.console_cells PROPERTIES FIXTURES_REQUIRED "wine;linux"
                                                      RESOURCE_LOCK wine_locales)
