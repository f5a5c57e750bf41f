// The calendar as it goes to standard output: one buffer of lines, each ended by carriage
// return and line feed, whatever the platform. The host writes the whole buffer at once.
// Example: WriteOutputLine(out, " ") appends the three bytes 32 13 10.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace calgrid {

// Storage that a run's output takes first, so that the common run allocates nothing from the
// heap; what does not fit (a year typed with thousands of leading zeros) comes from the heap.
struct OutputArena {
  std::span<std::byte> storage;
  std::size_t used = 0;
};

// A bump allocator over an OutputArena, or the plain heap without one. Nothing taken from the
// arena is given back: a run builds one text and ends.
template <typename T>
struct ArenaAllocator {
  using value_type = T;
  OutputArena* arena = nullptr;

  ArenaAllocator() noexcept = default;
  explicit ArenaAllocator(OutputArena* from) noexcept : arena(from) {}
  // Rebinding to another type converts implicitly, as the standard library expects.
  template <typename U>
  // cppcheck-suppress noExplicitConstructor
  explicit(false) ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena(other.arena) {}

  // The standard library calls these by their own names.
  T* allocate(std::size_t n) {  // NOLINT(readability-identifier-naming)
    if (arena != nullptr) {
      const std::size_t start = (arena->used + alignof(T) - 1) / alignof(T) * alignof(T);
      if (start <= arena->storage.size() && n <= (arena->storage.size() - start) / sizeof(T)) {
        arena->used = start + n * sizeof(T);
        return reinterpret_cast<T*>(arena->storage.data() + start);
      }
    }
    return std::allocator<T>{}.allocate(n);
  }

  void deallocate(T* p, std::size_t n) noexcept {  // NOLINT(readability-identifier-naming)
    const auto* bytes = reinterpret_cast<const std::byte*>(p);
    if (arena != nullptr && bytes >= arena->storage.data() &&
        bytes < arena->storage.data() + arena->storage.size()) {
      return;
    }
    std::allocator<T>{}.deallocate(p, n);
  }
};

template <typename T, typename U>
bool operator==(const ArenaAllocator<T>& a, const ArenaAllocator<U>& b) noexcept {
  return a.arena == b.arena;
}

using OutputText = std::basic_string<char, std::char_traits<char>, ArenaAllocator<char>>;

// The one place that knows how a calendar line ends. Trailing blanks stay as they are.
inline void WriteOutputLine(OutputText& output, std::string_view line) {
  output.append(line);
  output.append("\r\n");
}

}  // namespace calgrid
