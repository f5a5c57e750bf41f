# cmake -DREADELF=... -DPROGRAM=... -P needs-only-the-c-library.cmake: fails when the program
# needs a shared library other than the C library (libc.so and its version, whatever the C
# library), such as the C++ runtime that a C++ link would bring along. A static program needs
# none at all.
execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}"
                OUTPUT_VARIABLE dynamic ERROR_VARIABLE problem RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}: ${problem}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed "")
set(others "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]$" "\\1" library "${entry}")
  list(APPEND needed "${library}")
  if(NOT library MATCHES "^libc\\.so(\\.[0-9]+)*$")
    list(APPEND others "${library}")
  endif()
endforeach()
if(others)
  message(FATAL_ERROR "${PROGRAM} needs ${others} as well as the C library")
endif()
list(JOIN needed ", " needed)
message(STATUS "${PROGRAM} needs: ${needed}")
