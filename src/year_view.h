// The year view: a title with the year as it was typed, then four quarters of three months side
// by side, each under a line of abbreviations and a line of weekday headings; 40 lines in all.
// Every week row is a GridRow of that month's MonthGrid; this view only sets them side by side.
// Example: PrintYearView(2012, "2012") gives 2207 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "output_lines.h"

namespace calgrid {

// year is a year from 1 on; firstField is shown after 32 blanks exactly as typed, from where it
// was typed when it is longer than TitleRoom.
CalendarText PrintYearView(std::int32_t year, std::string_view firstField);

}  // namespace calgrid
