// The year view: twelve month grids laid out first, then set side by side in four quarters.
#include "year_view.h"

#include <algorithm>

#include "month_view.h"

namespace calgrid {
namespace {

constexpr std::size_t QuarterRowWidth = 66;
constexpr std::string_view YearTitleIndent = "                                ";
// Where each month of a quarter starts in a QuarterRow: 20 columns a month, 3 blanks between.
constexpr std::array<std::size_t, 3> QuarterColumns = {1, 24, 47};
static_assert(QuarterColumns[2] - 1 + LineWidth == QuarterRowWidth);

static_assert(YearTitleIndent.size() == 32);
static_assert(QuarterHeader.size() == QuarterRowWidth);
constexpr std::size_t QuarterTitleWidth = 59;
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

static_assert(YearViewSize(4) == 2207);
static_assert(YearViewSize(TitleRoom) <= CalendarCapacity);

}  // namespace

CalendarText PrintYearView(std::int32_t year, std::string_view firstField) {
  // All twelve grids first: the view is laid out before any of it is written. Each month's 1st
  // falls as many weekdays after the one before as that month has days beyond whole weeks.
  std::array<const MonthGrid*, MonthsPerYear> grids{};
  std::int32_t first = DayOfWeek(year, 1, 1);
  for (std::int32_t month = 1; month <= MonthsPerYear; ++month) {
    const std::int32_t days = DaysInMonth(year, month);
    grids[static_cast<std::size_t>(month - 1)] = &MonthGridOf(days, first);
    first = (first - 1 + days) % 7 + 1;
  }

  CalendarText output;
  char* const begin = output.bytes.data();
  char* out = begin;
  for (int i = 0; i < 3; ++i) out = WriteOutputLine(out, SpacerLine);
  out = std::copy_n(YearTitleIndent.data(), YearTitleIndent.size(), out);  // the title line
  if (firstField.size() == 4) {  // the year as it is mostly typed: a copy of a known size
    out = std::copy_n(firstField.data(), 4, out);
  } else if (firstField.size() <= TitleRoom) {
    out = std::copy_n(firstField.data(), firstField.size(), out);
  } else {
    output.insertAt = static_cast<std::size_t>(out - begin);
    output.inserted = firstField;
  }
  out = EndOutputLine(out);
  out = WriteOutputLine(out, SpacerLine);

  for (std::size_t quarter = 0; quarter < QuarterTitles.size(); ++quarter) {
    // Of the one width every title has, so that the copy is of a size the compiler knows.
    out = WriteOutputLine(out, {QuarterTitles[quarter].data(), QuarterTitleWidth});
    out = WriteOutputLine(out, QuarterHeader);
    for (std::int32_t row = 0; row < GridRows; ++row) {
      // Blanks, and each month's week row copied over them at its column: every row is
      // LineWidth characters and every column leaves room for one, so the copy is of a fixed
      // size, which the compiler makes a few moves.
      std::fill_n(out, QuarterRowWidth, ' ');
      for (std::size_t column = 0; column < QuarterColumns.size(); ++column) {
        const std::string_view weekRow = GridRow(*grids[3 * quarter + column], row);
        std::copy_n(weekRow.data(), LineWidth, out + QuarterColumns[column] - 1);
      }
      out = EndOutputLine(out + QuarterRowWidth);
    }
  }
  for (int i = 0; i < 3; ++i) out = WriteOutputLine(out, SpacerLine);
  output.size = static_cast<std::size_t>(out - begin);
  return output;
}

}  // namespace calgrid
