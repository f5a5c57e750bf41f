// The single-month view: a title, the weekday heading and the six week rows of one grid.
#include "month_view.h"

namespace calgrid {

CalendarText PrintMonthView(std::int32_t year, std::int32_t month, std::string_view yearText) {
  CalendarText output;
  char* out = output.bytes.data();
  const auto title = MonthTitle(month, yearText);
  out = WriteOutputLine(out, {title.data(), title.size()});
  out = WriteOutputLine(out, WeekdayHeader);
  const MonthGrid& grid = BuildMonthGrid(year, month);
  for (std::int32_t row = 0; row < GridRows; ++row) out = WriteOutputLine(out, GridRow(grid, row));
  output.size = static_cast<std::size_t>(out - output.bytes.data());
  return output;
}

}  // namespace calgrid
