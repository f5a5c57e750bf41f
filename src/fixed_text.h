// A text the program makes while it runs (today's date, a message on its way to the terminal) in
// storage of a size fixed when the program is built: nothing is taken from a heap, so no run
// can fail for want of memory. Appending stops at the capacity, never past it.
// Example: FixedText<6> tail; AppendText(tail, "5 2012"); tail.View() == "5 2012".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace calgrid {

template <std::size_t Capacity>
struct FixedText {
  std::array<char, Capacity> bytes;  // left as it comes: only bytes written are ever read
  std::size_t size = 0;              // bytes written so far, from the start

  [[nodiscard]] constexpr std::string_view View() const noexcept { return {bytes.data(), size}; }
  [[nodiscard]] constexpr std::size_t Room() const noexcept { return Capacity - size; }
};

// Appends as much of bytes as there is room for: all of it, for a text sized as it should be.
template <std::size_t Capacity>
constexpr void AppendText(FixedText<Capacity>& text, std::string_view bytes) noexcept {
  const std::size_t n = std::min(bytes.size(), text.Room());
  std::copy_n(bytes.data(), n, text.bytes.data() + text.size);
  text.size += n;
}

}  // namespace calgrid
