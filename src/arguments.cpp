// The argument stage's texts: the command tail joined from the arguments, the rejection
// message, and the month and year that accepted fields name.
#include "arguments.h"

namespace calgrid {

TextBuffer CommandTailFromArguments(std::span<const char* const> arguments) {
  std::size_t size = arguments.empty() ? 0 : arguments.size() - 1;  // the blanks between
  for (const char* argument : arguments) size += std::string_view(argument).size();
  TextBuffer tail = ReserveText(size);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) AppendText(tail, " ");
    AppendText(tail, arguments[i]);
  }
  return tail;
}

Rejection ReportBadNumber(ArgumentStatus status, const CommandFields& fields) {
  const std::string_view field =
      FieldText(fields, status == ArgumentStatus::FirstFieldRejected ? 1 : 2);
  return {MakeText("Bad number - ", field), ExitStatusOf(status)};
}

CalendarChoice ResolveMonthAndYear(const CommandFields& fields, std::string_view todayText) {
  const std::string_view first = FieldText(fields, 1);
  const std::string_view second = FieldText(fields, 2);
  if (first.empty() && second.empty()) {
    // "MM-DD-YYYY": the month from the first two characters, the year from the seventh on.
    const std::string_view todayMonth(todayText.data(), std::min<std::size_t>(2, todayText.size()));
    std::string_view todayYear = todayText;
    todayYear.remove_prefix(std::min<std::size_t>(6, todayText.size()));
    return {FieldValue(todayMonth), FieldValue(todayYear), todayYear};
  }
  // The digits of the year, as the title shows them: without leading zeros. An accepted second
  // field is empty (a whole year) or a year from 1753 to 3999.
  std::string_view yearText = second;
  yearText.remove_prefix(std::min(yearText.find_first_not_of('0'), yearText.size()));
  return {FieldValue(first), FieldValue(second), yearText};
}

}  // namespace calgrid
