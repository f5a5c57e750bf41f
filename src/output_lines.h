// The calendar as it goes to standard output: lines, each ended by carriage return and line
// feed whatever the platform, in one text that the host writes at once. A view works out the
// size of all its lines first, so that its text is taken once, at exactly that size.
// Example: WriteOutputLine(out, " ") appends the three bytes 32 13 10.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_buffer.h"

namespace calgrid {

inline constexpr std::string_view LineEnd = "\r\n";

// The bytes a line of width characters takes with its end.
constexpr std::size_t OutputLineSize(std::size_t width) noexcept {
  return width + LineEnd.size();
}

// The one place that knows how a calendar line ends. Trailing blanks stay as they are.
inline void WriteOutputLine(TextBuffer& output, std::string_view line) noexcept {
  AppendText(output, line);
  AppendText(output, LineEnd);
}

}  // namespace calgrid
