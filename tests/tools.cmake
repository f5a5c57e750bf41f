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

# calgrid_tests_need(TESTS [VARIABLE LABEL]...): sets calgrid_tools_found in the caller, true
# when every VARIABLE holds a tool that was found. Otherwise what ctest shows in place of TESTS
# is one skipped test that names the LABEL of each missing tool.
function(calgrid_tests_need tests)
  set(missing)
  while(ARGN)
    list(POP_FRONT ARGN variable label)
    if(NOT ${variable})
      list(APPEND missing "${label}")
    endif()
  endwhile()
  if(NOT missing)
    set(calgrid_tools_found TRUE PARENT_SCOPE)
    return()
  endif()
  set(calgrid_tools_found FALSE PARENT_SCOPE)
  list(JOIN missing ", " missing)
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

# calgrid_find_python_with(VARIABLE MODULE): a Python 3 that can import MODULE, the first on PATH
# or else the distribution's: the first may be one of another installation (pyenv, a virtual
# environment) that lacks the distribution's modules.
function(calgrid_find_python_with variable module)
  if(${variable})
    return()
  endif()
  find_program(python_on_path python3 NO_CACHE)
  foreach(candidate IN ITEMS "${python_on_path}" /usr/bin/python3)
    if(EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import ${module}" RESULT_VARIABLE status
                      OUTPUT_QUIET ERROR_QUIET)
      if(status EQUAL 0)
        set(${variable} "${candidate}" CACHE FILEPATH "Python 3 with ${module}")
        return()
      endif()
    endif()
  endforeach()
  set(${variable} "${variable}-NOTFOUND" CACHE FILEPATH "Python 3 with ${module}")
endfunction()

# The packages of a check's tools, as scripts/install-test-tools lists them (its `tools NAME`
# line), for a message that says what to install.
function(calgrid_check_packages variable name)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/install-test-tools" line REGEX "^tools ${name} ")
  string(REGEX REPLACE "^tools ${name} +" "" line "${line}")
  set(${variable} "${line}" PARENT_SCOPE)
endfunction()
