// Storage for the texts the program makes, taken once at the size asked for.
#include "text_buffer.h"

namespace calgrid {

TextBuffer ReserveText(std::size_t capacity) {
  TextBuffer text;
  if (capacity == 0) return text;
  // Left as it comes, not filled with zeros first: only bytes written are ever read.
  text.storage.reset(new char[capacity]);
  text.capacity = capacity;
  return text;
}

TextBuffer MakeText(std::string_view first, std::string_view second) {
  TextBuffer text = ReserveText(first.size() + second.size());
  AppendText(text, first);
  AppendText(text, second);
  return text;
}

}  // namespace calgrid
