// What ends the run if an exception is never caught. The only one this program can meet is
// running out of memory while it builds the calendar, and then it ends as abort() ends it.
//
// The C++ library's own handler would first name the exception on standard error, which may be
// the file that holds the calendar, and it brings the library's symbol demangler with it: 46 KB
// of code that every start of a static program maps, about 64 KiB of resident memory.
#include <cstdlib>

#if defined(__GLIBCXX__)
// The library's own name for its default, which this definition replaces.
namespace __gnu_cxx {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
[[noreturn]] void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx
#endif
