# cmake -DREADELF=... -DPROGRAM=... -P sanitizers-compiled-in.cmake: fails unless PROGRAM carries
# AddressSanitizer and UBSan, whose entry points its code calls (or, with a compiler that links
# their runtimes statically, holds). A build option that stopped reaching a target would leave
# that target's tests passing without the sanitizers, and nothing else would tell.
execute_process(COMMAND "${READELF}" --wide --symbols "${PROGRAM}"
                OUTPUT_VARIABLE symbols ERROR_VARIABLE problem RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}: ${problem}")
endif()
set(missing "")
foreach(entry IN ITEMS __asan_init __ubsan_handle_)
  string(FIND "${symbols}" " ${entry}" found)
  if(found EQUAL -1)
    list(APPEND missing "${entry}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} was built without the sanitizers: no ${missing}")
endif()
message(STATUS "${PROGRAM} carries AddressSanitizer and UBSan")
