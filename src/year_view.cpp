// The year view: twelve month grids laid out first, then set side by side in four quarters.
#include "year_view.h"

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
constexpr std::size_t YearViewSize(std::string_view firstField) noexcept {
  return 7 * OutputLineSize(SpacerLine.size()) +
         OutputLineSize(YearTitleIndent.size() + firstField.size()) +
         QuarterTitles.size() *
             (OutputLineSize(QuarterTitles[0].size()) +
              (1 + static_cast<std::size_t>(GridRows)) * OutputLineSize(QuarterRowWidth));
}

static_assert(YearViewSize("2012") == 2207);

}  // namespace

TextBuffer PrintYearView(std::int32_t year, std::string_view firstField) {
  // All twelve grids first: the view is laid out before any of it is written.
  std::array<MonthGrid, MonthsPerYear> grids{};
  for (std::int32_t month = 1; month <= MonthsPerYear; ++month) {
    grids[static_cast<std::size_t>(month - 1)] = BuildMonthGrid(year, month);
  }

  TextBuffer output = ReserveText(YearViewSize(firstField));
  for (int i = 0; i < 3; ++i) WriteOutputLine(output, SpacerLine);
  AppendText(output, YearTitleIndent);  // the title line, written in place
  WriteOutputLine(output, firstField);
  WriteOutputLine(output, SpacerLine);

  for (std::size_t quarter = 0; quarter < QuarterTitles.size(); ++quarter) {
    WriteOutputLine(output, QuarterTitles[quarter]);
    WriteOutputLine(output, QuarterHeader);
    for (std::int32_t row = 0; row < GridRows; ++row) {
      std::array<char, QuarterRowWidth> line{};
      line.fill(' ');
      for (std::size_t column = 0; column < QuarterColumns.size(); ++column) {
        const MonthGrid& grid = grids[3 * quarter + column];
        OverwriteText(line, QuarterColumns[column], LineWidth, GridRow(grid, row));
      }
      WriteOutputLine(output, {line.data(), line.size()});
    }
  }
  for (int i = 0; i < 3; ++i) WriteOutputLine(output, SpacerLine);
  return output;
}

}  // namespace calgrid
