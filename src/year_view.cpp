// The year view: twelve month grids laid out first, then set side by side in four quarters.
#include "year_view.h"

#include <algorithm>

#include "month_view.h"

namespace calgrid {
namespace {

// The fixed lines, kept as literal texts, say what the month view says: line holds, from
// position offset of each month's columns, that month's piece (a heading, a name cut short),
// and blanks everywhere else.
template <typename Piece>
constexpr bool SetsOutPieces(std::string_view line, std::size_t offset, Piece piece) noexcept {
  for (std::size_t i = 0; i < line.size(); ++i) {
    char expected = ' ';
    for (std::size_t column = 0; column < QuarterColumns.size(); ++column) {
      const std::string_view text = piece(column);
      const std::size_t start = QuarterColumns[column] - 1 + offset;
      if (i >= start && i - start < text.size()) expected = text[i - start];
    }
    if (line[i] != expected) return false;
  }
  return true;
}
static_assert(SetsOutPieces(QuarterHeader, 0, [](std::size_t) { return WeekdayHeader; }));
// Each month's first three letters, centred over its 20 columns with the odd blank on the left.
constexpr std::size_t AbbreviationLength = 3;
constexpr std::size_t AbbreviationOffset = (LineWidth - AbbreviationLength + 1) / 2;
constexpr bool TitlesNameTheMonths() noexcept {
  for (std::size_t quarter = 0; quarter < QuarterTitles.size(); ++quarter) {
    const auto abbreviation = [quarter](std::size_t column) {
      return MonthNames[QuarterColumns.size() * quarter + column].substr(0, AbbreviationLength);
    };
    if (!SetsOutPieces(QuarterTitles[quarter], AbbreviationOffset, abbreviation)) return false;
  }
  return true;
}
static_assert(TitlesNameTheMonths());

}  // namespace

CalendarText PrintYearView(std::int32_t year, std::string_view firstField) {
  // All twelve grids first: the view is laid out before any of it is written. Each month's 1st
  // falls as many weekdays after the one before as that month has days beyond whole weeks.
  std::array<const MonthGrid*, MonthsPerYear> grids{};
  std::int32_t first = DayOfWeek(year, 1, 1);
  for (std::int32_t month = 1; month <= MonthsPerYear; ++month) {
    const std::int32_t days = DaysInMonth(year, month);
    grids[static_cast<std::size_t>(month - 1)] = &MonthGridOf(days, first);
    first = (first - 1 + days) % DaysPerWeek + 1;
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
