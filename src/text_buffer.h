// A text the program makes while it runs (the calendar, a message, the command tail) in storage
// of a size fixed when it is made. Each maker works out the size first and takes the storage
// once, so nothing grows or is copied again; appending stops at that size, never past it.
// Example: TextBuffer tail = ReserveText(6); AppendText(tail, "5 2012"); tail.View() == "5 2012".
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace calgrid {

// Gives back storage that new char[] took.
struct DeleteText {
  void operator()(const char* storage) const noexcept { delete[] storage; }
};

struct TextBuffer {
  std::unique_ptr<char, DeleteText> storage;  // none when the capacity is 0
  std::size_t capacity = 0;
  std::size_t size = 0;  // bytes written so far, from the start

  [[nodiscard]] std::string_view View() const noexcept { return {storage.get(), size}; }
};

// Room for capacity bytes, none of them written yet.
TextBuffer ReserveText(std::size_t capacity);

// Appends as much of bytes as there is room for: all of it, for a text sized as it should be.
inline void AppendText(TextBuffer& text, std::string_view bytes) noexcept {
  const std::size_t n = std::min(bytes.size(), text.capacity - text.size);
  if (n == 0) return;
  std::copy_n(bytes.data(), n, text.storage.get() + text.size);
  text.size += n;
}

// A text of first and then second, in storage of exactly their size.
TextBuffer MakeText(std::string_view first, std::string_view second = {});

}  // namespace calgrid
