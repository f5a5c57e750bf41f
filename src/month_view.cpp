#include "month_view.h"

namespace calgrid {

void PrintMonthView(OutputText& output, std::int32_t year, std::int32_t month,
                    std::string_view yearText) {
  output.reserve(output.size() + 8 * (LineWidth + 2));
  const auto title = MonthTitle(month, yearText);
  WriteOutputLine(output, {title.data(), title.size()});
  WriteOutputLine(output, WeekdayHeader);
  const MonthGrid grid = BuildMonthGrid(year, month);
  for (std::int32_t row = 0; row < GridRows; ++row) WriteOutputLine(output, GridRow(grid, row));
}

}  // namespace calgrid
