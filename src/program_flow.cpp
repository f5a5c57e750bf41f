// The main routine's pure step, from the command tail to the calendar or the message, and
// today's date as the text that the month and year are read from.
#include "program_flow.h"

#include "decimal_text.h"
#include "month_view.h"
#include "year_view.h"

namespace calgrid {
namespace {

// Appends value, which is 0 or more, in decimal, zero padded on the left to at least width
// digits.
void AppendDecimal(TodayTextBuffer& text, std::int32_t value, std::size_t width) {
  const DecimalText decimal(static_cast<std::uint32_t>(value));
  for (std::size_t length = decimal.View().size(); length < width; ++length) {
    AppendText(text, "0");
  }
  AppendText(text, decimal.View());
}

}  // namespace

TodayTextBuffer TodayText(const CivilDate& today) {
  TodayTextBuffer text;
  AppendDecimal(text, today.month, 2);
  AppendText(text, "-");
  AppendDecimal(text, today.day, 2);
  AppendText(text, "-");
  AppendDecimal(text, today.year, 4);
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
  const bool today = first.empty() && second.empty();
  const TodayTextBuffer todayText = today ? TodayText(readLocalDate()) : TodayTextBuffer{};
  // The view is made in place, in the outcome: it is never copied.
  return {0, PrintCalendar(ResolveMonthAndYear(first, second, todayText.View()), first), {}};
}

}  // namespace calgrid
