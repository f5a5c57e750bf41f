/* c_library_reason N...: prints strerror(N) for each N, a line each, in the words of the C
   library it is linked with; c_library_reason --c-library names that library (glibc, musl). The program's build makes it beside the program, with the same
   toolchain, so that the end-to-end tests expect the reasons of the program's own C library
   (musl's and glibc's differ, EIO among them) rather than the test harness's. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--c-library") == 0) {
#if defined(__GLIBC__)
    return puts("glibc") < 0;
#elif defined(__linux__)
    return puts("musl") < 0; /* the one C library for Linux that names itself nowhere */
#else
    return puts("other") < 0;
#endif
  }
  for (int i = 1; i < argc; ++i) {
    if (puts(strerror(atoi(argv[i]))) < 0) return 1;
  }
  return fflush(stdout) != 0;
}
