#include "program_flow.h"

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

}  // namespace calgrid
