// The year view: twelve month grids laid out first, then set side by side in four quarters.
#include "year_view.h"

#include <algorithm>
#include <span>

#include "month_view.h"

namespace calgrid {
namespace {

constexpr std::size_t QuarterRowWidth = 66;
constexpr std::string_view YearTitleIndent = "                                ";
// Where each month of a quarter starts in a QuarterRow: 20 columns a month, 3 blanks between.
constexpr std::array<std::size_t, 3> QuarterColumns = {1, 24, 47};

static_assert(YearTitleIndent.size() == 32);
static_assert(QuarterHeader.size() == QuarterRowWidth);
static_assert(QuarterTitles[0].size() == 59);

// Seven spacer lines, the title, and four quarters of a title, a heading and six rows.
constexpr std::size_t YearViewSize(std::size_t fieldLength) noexcept {
  return 7 * OutputLineSize(SpacerLine.size()) +
         OutputLineSize(YearTitleIndent.size() + fieldLength) +
         QuarterTitles.size() *
             (OutputLineSize(QuarterTitles[0].size()) +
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
  if (firstField.size() <= TitleRoom) {
    out = std::copy_n(firstField.data(), firstField.size(), out);
  } else {
    output.insertAt = static_cast<std::size_t>(out - begin);
    output.inserted = firstField;
  }
  out = EndOutputLine(out);
  out = WriteOutputLine(out, SpacerLine);

  for (std::size_t quarter = 0; quarter < QuarterTitles.size(); ++quarter) {
    out = WriteOutputLine(out, QuarterTitles[quarter]);
    out = WriteOutputLine(out, QuarterHeader);
    for (std::int32_t row = 0; row < GridRows; ++row) {
      // Blanks, and each month's week row over them at its column.
      const std::span<char, QuarterRowWidth> line(out, QuarterRowWidth);
      std::fill(line.begin(), line.end(), ' ');
      for (std::size_t column = 0; column < QuarterColumns.size(); ++column) {
        const MonthGrid& grid = *grids[3 * quarter + column];
        OverwriteText(line, QuarterColumns[column], LineWidth, GridRow(grid, row));
      }
      out = EndOutputLine(out + QuarterRowWidth);
    }
  }
  for (int i = 0; i < 3; ++i) out = WriteOutputLine(out, SpacerLine);
  output.size = static_cast<std::size_t>(out - begin);
  return output;
}

}  // namespace calgrid
