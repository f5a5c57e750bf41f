# cmake -P build-native.cmake: the native builds that a cross build's tests hold its program
# against, made by their own presets in the source tree: the release program, and the test
# build's end-to-end harness. What is already built is left as it is.
set(source "${CMAKE_CURRENT_LIST_DIR}/../..")
foreach(arguments IN ITEMS "--workflow;--preset;release" "--preset;test"
                           "--build;--preset;test;--target;end_to_end_tests")
  execute_process(COMMAND "${CMAKE_COMMAND}" ${arguments} WORKING_DIRECTORY "${source}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
