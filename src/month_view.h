// The month grid and the single-month view. A month's day numbers are written into 126 blanks
// at computed positions (42 cells of 3 characters, 6 weeks of 7 days) and the text is cut into
// six week rows of 20 characters; every printed week row, in either view, is such a slice.
// Example: GridRow(BuildMonthGrid(2012, 5), 0) == "       1  2  3  4  5".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "calendar.h"
#include "output_lines.h"

namespace calgrid {

inline constexpr std::size_t GridLength = 126;

struct MonthGrid {
  std::array<char, GridLength> text;
};

inline constexpr std::array<std::string_view, MonthsPerYear> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The last letter of each abbreviation stands at 2, 5, ..., 20: over the units digit of its days.
inline constexpr std::string_view WeekdayHeader = " S  M Tu  W Th  F  S";
static_assert(WeekdayHeader.size() == LineWidth);

// Replaces characters of text from 1-based position start with the first characters of
// replacement: at most count of them, and never past the end, so text keeps its length.
constexpr void OverwriteText(std::span<char> text, std::size_t start, std::size_t count,
                             std::string_view replacement) noexcept {
  if (start < 1 || start > text.size()) return;
  const std::size_t n = std::min({replacement.size(), count, text.size() - start + 1});
  std::copy_n(replacement.begin(), n, text.begin() + static_cast<std::ptrdiff_t>(start - 1));
}

// A day number as the mask "## " lays it out: its digits, no leading blank or zero, then a blank.
struct DayCell {
  std::array<char, 3> chars;
  std::size_t length;
  [[nodiscard]] constexpr std::string_view View() const noexcept { return {chars.data(), length}; }
};

constexpr DayCell DayCellMask(std::int32_t day) noexcept {
  const char units = static_cast<char>('0' + day % 10);
  if (day < 10) return {{units, ' ', ' '}, 2};
  return {{static_cast<char>('0' + day / 10), units, ' '}, 3};
}

// The grid of a month of days days whose 1st falls on weekday first (1 = Sunday .. 7).
constexpr MonthGrid LayOutMonthGrid(std::int32_t days, std::int32_t first) noexcept {
  MonthGrid grid{};
  grid.text.fill(' ');
  // A one-digit day goes at the last position of its cell; from day 10 on every number starts
  // one position further left, so that units digits stay under their weekday. Each write's
  // trailing blank lands on the next cell's first position, which is blank in every cell.
  std::size_t cursor = 3 * static_cast<std::size_t>(first);
  for (std::int32_t day = 1; day <= days;) {
    OverwriteText(grid.text, cursor, 3, DayCellMask(day).View());
    ++day;
    if (day == 10) --cursor;
    cursor += 3;
  }
  return grid;
}

// A month's grid depends only on its length (28 to 31) and the weekday of its 1st, so all 28
// possible grids are laid out once, by the compiler; a year view then costs twelve look-ups.
inline constexpr std::int32_t ShortestMonth = 28;
inline constexpr auto Weekdays = static_cast<std::size_t>(DaysPerWeek);
inline constexpr std::size_t GridVariants = 4 * Weekdays;  // four month lengths by seven weekdays
constexpr std::array<MonthGrid, GridVariants> LayOutEveryGrid() noexcept {
  std::array<MonthGrid, GridVariants> grids{};
  for (std::size_t i = 0; i < grids.size(); ++i) {
    grids[i] = LayOutMonthGrid(ShortestMonth + static_cast<std::int32_t>(i / Weekdays),
                               1 + static_cast<std::int32_t>(i % Weekdays));
  }
  return grids;
}
inline constexpr std::array<MonthGrid, GridVariants> LaidOutGrids = LayOutEveryGrid();

inline constexpr MonthGrid BlankGrid = LayOutMonthGrid(0, 1);

// The laid-out grid of a month of days days (28 to 31) whose 1st falls on weekday first (1..7).
constexpr const MonthGrid& MonthGridOf(std::int32_t days, std::int32_t first) noexcept {
  const auto extraDays = static_cast<std::size_t>(days - ShortestMonth);
  return LaidOutGrids[extraDays * Weekdays + static_cast<std::size_t>(first - 1)];
}

constexpr const MonthGrid& BuildMonthGrid(std::int32_t year, std::int32_t month) noexcept {
  const std::int32_t days = DaysInMonth(year, month);
  if (days < ShortestMonth) return BlankGrid;  // no such month: nothing to lay out
  return MonthGridOf(days, DayOfWeek(year, month, 1));
}

// Week row r (0..5): the row's seven cells less the leading blank of the first, which is why
// the six rows together leave out positions 1, 22, 43, 64, 85 and 106.
constexpr std::string_view GridRow(const MonthGrid& grid, std::int32_t row) noexcept {
  const std::size_t start = 21 * static_cast<std::size_t>(row) + 1;
  return {grid.text.data() + start, LineWidth};
}

static_assert(GridRow(BuildMonthGrid(2012, 5), 0) == "       1  2  3  4  5");
static_assert(GridRow(BuildMonthGrid(2012, 5), 4) == "27 28 29 30 31      ");
static_assert(GridRow(BuildMonthGrid(2012, 9), 5) == "30                  ");

// The title line of the single-month view: the name and yearText one blank apart, centred in
// 20 columns with any odd blank on the right. A year has four digits except today's local year
// past 9999, which shows in full: the longest name and the largest 32-bit year fill the line.
constexpr std::array<char, LineWidth> MonthTitle(std::int32_t month,
                                                 std::string_view yearText) noexcept {
  std::array<char, LineWidth> title{};
  title.fill(' ');
  std::string_view name;  // no month has no name
  if (month >= 1 && month <= MonthsPerYear) name = MonthNames[static_cast<std::size_t>(month - 1)];
  const std::size_t length = name.size() + 1 + yearText.size();
  const std::size_t start = length < LineWidth ? (LineWidth - length) / 2 + 1 : 1;
  OverwriteText(title, start, name.size(), name);
  OverwriteText(title, start + name.size() + 1, yearText.size(), yearText);
  return title;
}

CalendarText PrintMonthView(std::int32_t year, std::int32_t month, std::string_view yearText);

}  // namespace calgrid
