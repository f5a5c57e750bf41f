// The main routine's own pure steps, between the argument stage and the host: today's local
// date as the text the month and year are read from, and the choice of view.
// Example: TodayText({2024, 3, 5}) == "03-05-2024"; a choice of month 2012 prints that year.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arguments.h"
#include "output_lines.h"

namespace calgrid {

struct CivilDate {
  std::int32_t year;
  std::int32_t month;  // 1..12
  std::int32_t day;    // 1..31
};

// Today as "MM-DD-YYYY", each number zero padded to its width.
std::string TodayText(const CivilDate& today);

// The view the choice names: a whole year for a month value of 13 or more, else one month.
// firstField is the year as typed, for the year view's title.
TextBuffer PrintCalendar(const CalendarChoice& choice, std::string_view firstField);

}  // namespace calgrid
