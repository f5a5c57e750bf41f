// The calendar as it goes to standard output: one buffer of lines, each ended by carriage
// return and line feed, whatever the platform. The host writes the whole buffer at once.
// Example: WriteOutputLine(out, " ") appends the three bytes 32 13 10.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

namespace calgrid {

// Allocator-aware, so that the host can give it stack storage and the common run allocates
// nothing from the heap.
using OutputText = std::pmr::string;

// The one place that knows how a calendar line ends. Trailing blanks stay as they are.
inline void WriteOutputLine(OutputText& output, std::string_view line) {
  output.append(line);
  output.append("\r\n");
}

}  // namespace calgrid
