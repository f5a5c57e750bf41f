// The harnesses' start of a program under Wine, tried again a bounded number of times when the
// start alone failed in a way Wine's own start-up can fail on a busy machine.
//
// Wine's CreateProcess forks the loader for the new process and waits until that loader has
// signed in with the Wine server. A loader that ends before then (the Unix process gone before
// a line of the Windows program ran) gives ERROR_INTERNAL_ERROR, with no status of its own: so
// the program was never started, and whatever the test laid out (buffers, pipes, files) is
// untouched. Only that error is taken as Wine's transient failure; any other error, and
// anything the program did once started, is the test's result and is never tried again.
#ifndef CALGRID_TESTS_WINDOWS_START_H
#define CALGRID_TESTS_WINDOWS_START_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace start {

inline constexpr int Tries = 3;

constexpr bool IsWinesTransientFailure(DWORD error) {
  return error == ERROR_INTERNAL_ERROR;
}

// Calls create() (a CreateProcess call, nonzero on success) until it succeeds, fails with any
// error but Wine's transient one, or has failed Tries times; before each new try, note(error,
// try) says so, where the log shows it. GetLastError() is the last try's error.
template <typename Create, typename Note>
bool WithRetries(Create create, Note note) {
  for (int attempt = 1;; ++attempt) {
    if (create() != 0) return true;
    const DWORD error = GetLastError();
    if (!IsWinesTransientFailure(error) || attempt == Tries) return false;
    note(error, attempt + 1);
    Sleep(250);  // a moment for the machine that the loader could not start on
  }
}

}  // namespace start

#endif
