// The calendar as it goes to standard output: lines, each ended by carriage return and line
// feed whatever the platform, laid one after another into storage of a fixed size that holds
// the longest view, and written at once by the host. The one text that can outgrow it, a year
// typed with any number of leading zeros, which the year view's title shows as typed, is left
// where it was typed and written from there, between the bytes before and after it.
// Example: WriteOutputLine(out, " ") puts the three bytes 32 13 10 at out.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "view_layout.h"

namespace calgrid {

// The one place that knows how a calendar line ends. Gives where the next line starts.
constexpr char* EndOutputLine(char* out) noexcept {
  return std::copy_n(LineEnd.data(), LineEnd.size(), out);
}

// A whole line: its characters, trailing blanks as they are, and its end.
constexpr char* WriteOutputLine(char* out, std::string_view line) noexcept {
  return EndOutputLine(std::copy_n(line.data(), line.size(), out));
}

// Room enough for any view but an oversized typed year: the largest is a year view, and a
// typed year of up to TitleRoom characters is copied in with the rest.
inline constexpr std::size_t TitleRoom = 256;
inline constexpr std::size_t CalendarCapacity = YearViewSize(TitleRoom);
static_assert(MonthViewSize <= CalendarCapacity);

struct CalendarText {
  std::array<char, CalendarCapacity> bytes;  // left as it comes: only bytes written are read
  std::size_t size = 0;
  // A typed year too long for the bytes, which goes out from where it was typed, at insertAt.
  std::size_t insertAt = 0;
  std::string_view inserted;

  // The whole view, but for an inserted year.
  [[nodiscard]] std::string_view View() const noexcept { return {bytes.data(), size}; }
  // The view in the order it is written; pieces may be empty.
  [[nodiscard]] std::array<std::string_view, 3> Pieces() const noexcept {
    const std::size_t split = inserted.empty() ? size : insertAt;
    return {std::string_view(bytes.data(), split), inserted,
            std::string_view(bytes.data() + split, size - split)};
  }
};

}  // namespace calgrid
