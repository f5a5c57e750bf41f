// What the C++ library's own bounds checks call when they fail, for a program linked without
// the compiled C++ library. A distribution that builds with -D_GLIBCXX_ASSERTIONS asks that an
// index out of range in std::array or std::string_view end the run; libstdc++ puts the function
// those checks call in its compiled part, which the program does not link. This is that
// function, with the library's own message, then abort(): the run ends as it would with the
// library. It sits in an archive of its own, so a build whose checks are off never links it.
#include <cstddef>  // names the C++ library in use
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBCXX__)
// The library's headers declare it in std and call it there; it is defined where they look.
namespace std {  // NOLINT(cert-dcl58-cpp)

void __glibcxx_assert_fail(const char* file, int line, const char* function,
                           const char* condition) noexcept {
  // The run ends either way: a message that cannot be written changes nothing.
  static_cast<void>(
      std::fprintf(stderr, "%s:%d: %s: Assertion '%s' failed.\n", file, line, function, condition));
  std::abort();
}

}  // namespace std
#endif
