// The argument stage's texts: the rejection message, and the month and year that accepted
// fields name.
#include "arguments.h"

namespace calgrid {

Rejection ReportBadNumber(ArgumentStatus status, const CommandFields& fields) {
  const std::string_view field =
      FieldText(fields, status == ArgumentStatus::FirstFieldRejected ? 1 : 2);
  return {{"Bad number - ", field}, ExitStatusOf(status)};
}

CalendarChoice ResolveMonthAndYear(std::string_view first, std::string_view second,
                                   std::string_view todayText) {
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
