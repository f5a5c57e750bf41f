// The main routine's pure step, from the command tail to the calendar or the message, and
// today's date as the text that the month and year are read from.
#include "program_flow.h"

#include <cstdint>

#include "decimal_text.h"
#include "month_view.h"
#include "year_view.h"

namespace calgrid {

TodayTextBuffer TodayText(const CivilDate& today) {
  // Written by position: a month and a day have two digits, a year up to 9999 four. Run once a
  // run, at the cost of a few instructions a digit.
  TodayTextBuffer text;
  // Unsigned, the remainders cost a multiplication each: a date's numbers are 0 or more.
  const auto digit = [](std::int32_t value) {
    return static_cast<char>('0' + static_cast<std::uint32_t>(value) % 10);
  };
  text.bytes[0] = digit(today.month / 10);
  text.bytes[1] = digit(today.month);
  text.bytes[2] = '-';
  text.bytes[3] = digit(today.day / 10);
  text.bytes[4] = digit(today.day);
  text.bytes[5] = '-';
  text.size = 6;
  if (today.year >= 0 && today.year <= 9999) [[likely]] {
    text.bytes[6] = digit(today.year / 1000);
    text.bytes[7] = digit(today.year / 100);
    text.bytes[8] = digit(today.year / 10);
    text.bytes[9] = digit(today.year);
    text.size = 10;
  } else {
    AppendText(text, DecimalText(static_cast<std::uint32_t>(today.year)).View());
  }
  return text;
}

CalendarText PrintCalendar(const CalendarChoice& choice, std::string_view firstField) {
  if (choice.month >= 13) return PrintYearView(choice.month, firstField);
  return PrintMonthView(choice.year, choice.month, choice.yearText);
}

RunOutcome RunCalendarCommand(const CommandFields& fields, LocalDateReader readLocalDate) {
  const std::string_view first = FieldText(fields, 1);
  const std::string_view second = FieldText(fields, 2);
  const ArgumentStatus status = ValidateArguments(first, second);
  if (status != ArgumentStatus::Accepted) {
    const Rejection rejection = ReportBadNumber(status, fields);
    return {rejection.exitStatus, {}, rejection.message};
  }
  // The view is made in place, in the outcome: it is never copied.
  if (!first.empty() || !second.empty()) {
    return {0, PrintCalendar(ResolveMonthAndYear(first, second, {}), first), {}};
  }
  // Today's month and year are the date's own numbers, where the text shows the year as it is;
  // the text gives the title its digits, and is not read back for them. A year before 0, which
  // no clock of today gives, is written as its 32 bits unsigned, and read back as that text.
  const CivilDate today = readLocalDate();
  const TodayTextBuffer todayText = TodayText(today);
  if (today.year < 0) [[unlikely]] {
    return {0, PrintCalendar(ResolveMonthAndYear(first, second, todayText.View()), first), {}};
  }
  std::string_view yearText = todayText.View();
  yearText.remove_prefix(6);  // "MM-DD-"
  const CalendarChoice choice{today.month, today.year, yearText};
  return {0, PrintCalendar(choice, first), {}};
}

}  // namespace calgrid
