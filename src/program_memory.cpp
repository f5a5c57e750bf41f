// Where the program's memory comes from: a fixed block holds everything an ordinary run makes
// (its command tail, a year view, a message), so that such a run never touches the heap; only
// what does not fit, a field of thousands of characters, comes from the C library's heap.
// Running out of memory ends the run as abort() ends it. The program's alone: the tests keep
// the C++ library's own operator new, which the sanitizers watch.
#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

// A year view is 2207 bytes; a rejected field is shown on a terminal in at most four times its
// length. A run takes what it needs and ends, so nothing in the block is given back.
constexpr std::size_t BlockSize = 4096;
constexpr std::size_t Alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(BlockSize % Alignment == 0);

alignas(Alignment) std::array<std::byte, BlockSize> block;
std::size_t blockUsed = 0;

bool IsInBlock(const void* p) noexcept {
  // std::less orders any two pointers, where < would leave pointers into different objects
  // unordered.
  const std::less<> before;
  return !before(p, block.data()) && before(p, block.data() + block.size());
}

}  // namespace

void* operator new(std::size_t size) {
  // Every allocation has an address of its own, even one of no bytes.
  const std::size_t taken = size == 0 ? 1 : size;
  if (taken <= BlockSize - blockUsed) {
    void* start = block.data() + blockUsed;
    // What is left stays a multiple of the alignment, so a size that fits still fits rounded up.
    blockUsed += (taken + Alignment - 1) / Alignment * Alignment;
    return start;
  }
  void* start = std::malloc(taken);
  if (start == nullptr) std::abort();
  return start;
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

void operator delete(void* p) noexcept {
  if (!IsInBlock(p)) std::free(p);
}

void operator delete[](void* p) noexcept {
  operator delete(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept {
  operator delete(p);
}

void operator delete[](void* p, std::size_t /*size*/) noexcept {
  operator delete(p);
}
