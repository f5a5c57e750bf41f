// The single-month view: a title, the weekday heading and the six week rows of one grid.
#include "month_view.h"

namespace calgrid {

TextBuffer PrintMonthView(std::int32_t year, std::int32_t month, std::string_view yearText) {
  TextBuffer output = ReserveText(MonthViewSize);
  const auto title = MonthTitle(month, yearText);
  WriteOutputLine(output, {title.data(), title.size()});
  WriteOutputLine(output, WeekdayHeader);
  const MonthGrid grid = BuildMonthGrid(year, month);
  for (std::int32_t row = 0; row < GridRows; ++row) WriteOutputLine(output, GridRow(grid, row));
  return output;
}

}  // namespace calgrid
