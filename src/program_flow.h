// The main routine as one pure step: the command tail in, and out what the run does, the bytes
// of a calendar or the message of a rejection, with the exit status. In order: the fields,
// their checks, the report of a rejected one; else the month and year, from today's local date
// when no field names them, and the view that the choice selects.
// Example: RunCalendarCommand("5 2012", ReadLocalDate) gives May 2012 in 176 bytes, status 0.
#pragma once

#include <string_view>

#include "arguments.h"
#include "calendar.h"
#include "fixed_text.h"
#include "output_lines.h"
#include "terminal_text.h"

namespace calgrid {

// Room for three numbers of any 32-bit value, in the layout's widths or wider.
using TodayTextBuffer = FixedText<32>;

// Today as "MM-DD-YYYY", each number zero padded to its width; a year past 9999 in full.
TodayTextBuffer TodayText(const CivilDate& today);

// The view the choice names: a whole year for a month value of 13 or more, else one month.
// firstField is the year as typed, for the year view's title.
CalendarText PrintCalendar(const CalendarChoice& choice, std::string_view firstField);

// Today's local date, as the host reads it.
using LocalDateReader = CivilDate (*)();

struct RunOutcome {
  int exitStatus = 0;      // 0 after a calendar, 1 or 2 after a rejected field
  CalendarText calendar;   // for standard output: the whole view; empty after a rejection
  ConsoleMessage message;  // for the terminal, with no line end; empty after a calendar
};

// The whole run but the host's part. readLocalDate is called once when fields 1 and 2 are both
// empty, and not at all otherwise: only then does the run need the clock and the time zone.
// The fields are read where they are (the program's own arguments), and so is the year that a
// year view's title shows.
RunOutcome RunCalendarCommand(const CommandFields& fields, LocalDateReader readLocalDate);
inline RunOutcome RunCalendarCommand(std::string_view commandTail, LocalDateReader readLocalDate) {
  return RunCalendarCommand(SplitCommandFields(commandTail), readLocalDate);
}

}  // namespace calgrid
