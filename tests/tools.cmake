# The programs that some tests need besides a compiler and GoogleTest. Where one is missing, the
# tests that need it are registered as one test that ctest reports as skipped, never as passed,
# under a name that says what is missing; the rest run as usual. With CALGRID_REQUIRE_TEST_TOOLS
# a missing tool stops the configure instead, so that a run that must be complete (the test
# preset, CI) cannot leave anything out. Its default comes from the environment variable of the
# same name, so that CI can ask it of builds that no preset configures (a distribution's).
if("$ENV{CALGRID_REQUIRE_TEST_TOOLS}")
  set(require_tools_default ON)
else()
  set(require_tools_default OFF)
endif()
option(CALGRID_REQUIRE_TEST_TOOLS "A missing test tool is a configure error, not a skipped test"
       ${require_tools_default})

# calgrid_skipped_tests(TESTS MISSING...): what ctest shows in place of TESTS, which need the
# tools named by MISSING.
function(calgrid_skipped_tests tests)
  list(JOIN ARGN ", " missing)
  if(CALGRID_REQUIRE_TEST_TOOLS)
    # Every missing tool is named before the configure fails, not only the first.
    message(SEND_ERROR "calgrid: ${tests} need ${missing}, not found "
                       "(CALGRID_REQUIRE_TEST_TOOLS is on)")
    return()
  endif()
  message(STATUS "calgrid: ${tests} skipped: ${missing} not found")
  set(name "${tests} (skipped: ${missing} not found)")
  add_test(NAME "${name}" COMMAND "${CMAKE_COMMAND}" -E echo "skipped: ${missing} not found")
  set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

# find_program's VALIDATOR for a Python 3 that has pyte: the first on PATH may be one of another
# installation (pyenv, a virtual environment) that lacks the distribution's modules.
function(calgrid_python_has_pyte result candidate)
  execute_process(COMMAND "${candidate}" -c "import pyte" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
