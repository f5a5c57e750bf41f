#include "program_flow.h"

#include <utility>

#include "month_view.h"
#include "year_view.h"

namespace calgrid {

std::string TodayText(const CivilDate& today) {
  std::string text;
  AppendDecimal(text, today.month, 2);
  text.push_back('-');
  AppendDecimal(text, today.day, 2);
  text.push_back('-');
  AppendDecimal(text, today.year, 4);
  return text;
}

TextBuffer PrintCalendar(const CalendarChoice& choice, std::string_view firstField) {
  if (choice.month >= 13) return PrintYearView(choice.month, firstField);
  return PrintMonthView(choice.year, choice.month, choice.yearText);
}

RunOutcome RunCalendarCommand(std::string_view commandTail, LocalDateReader readLocalDate) {
  const CommandFields fields = SplitCommandFields(commandTail);
  const std::string_view first = FieldText(fields, 1);
  const std::string_view second = FieldText(fields, 2);
  const ArgumentStatus status = ValidateArguments(first, second);
  if (status != ArgumentStatus::Accepted) {
    Rejection rejection = ReportBadNumber(status, fields);
    return {rejection.exitStatus, {}, std::move(rejection.message)};
  }
  const std::string today = first.empty() && second.empty() ? TodayText(readLocalDate()) : "";
  const CalendarChoice choice = ResolveMonthAndYear(fields, today);
  return {0, PrintCalendar(choice, first), {}};
}

}  // namespace calgrid
