// What each line and each view of the calendar measures: the line end, a month's 20 columns
// and six week rows, and the year view's fixed lines and widths, from which the size of either
// view follows. The views write these lines; the storage that holds any view is sized by them.
// Example: MonthViewSize == 176 and YearViewSize(4) == 2207, a year typed in four digits.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calgrid {

inline constexpr std::string_view LineEnd = "\r\n";

// The bytes a line of width characters takes with its end.
constexpr std::size_t OutputLineSize(std::size_t width) noexcept {
  return width + LineEnd.size();
}

// A month's week row, and every line of the single-month view, is 20 characters.
inline constexpr std::size_t LineWidth = 20;
inline constexpr std::int32_t GridRows = 6;

// The eight lines of one month: title, weekday heading, six week rows, 20 characters each.
inline constexpr std::size_t MonthViewSize =
    (2 + static_cast<std::size_t>(GridRows)) * OutputLineSize(LineWidth);

inline constexpr std::string_view SpacerLine = " ";

inline constexpr std::array<std::string_view, 4> QuarterTitles = {
    "         Jan                    Feb                    Mar ",
    "         Apr                    May                    Jun ",
    "         Jul                    Aug                    Sep ",
    "         Oct                    Nov                    Dec "};

inline constexpr std::string_view QuarterHeader =
    " S  M Tu  W Th  F  S    S  M Tu  W Th  F  S    S  M Tu  W Th  F  S";

inline constexpr std::size_t QuarterRowWidth = 66;
inline constexpr std::string_view YearTitleIndent = "                                ";
// Where each month of a quarter starts in a QuarterRow: 20 columns a month, 3 blanks between.
inline constexpr std::array<std::size_t, 3> QuarterColumns = {1, 24, 47};
static_assert(QuarterColumns[2] - 1 + LineWidth == QuarterRowWidth);

static_assert(YearTitleIndent.size() == 32);
static_assert(QuarterHeader.size() == QuarterRowWidth);
inline constexpr std::size_t QuarterTitleWidth = 59;
static_assert(std::all_of(QuarterTitles.begin(), QuarterTitles.end(), [](std::string_view title) {
  return title.size() == QuarterTitleWidth;
}));

// Seven spacer lines, the title, and four quarters of a title, a heading and six rows.
constexpr std::size_t YearViewSize(std::size_t fieldLength) noexcept {
  return 7 * OutputLineSize(SpacerLine.size()) +
         OutputLineSize(YearTitleIndent.size() + fieldLength) +
         QuarterTitles.size() *
             (OutputLineSize(QuarterTitleWidth) +
              (1 + static_cast<std::size_t>(GridRows)) * OutputLineSize(QuarterRowWidth));
}

static_assert(MonthViewSize == 176);
static_assert(YearViewSize(4) == 2207);

}  // namespace calgrid
