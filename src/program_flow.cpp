// The main routine's pure step, from the command tail to the calendar or the message, and
// today's date as the text that the month and year are read from.
#include "program_flow.h"

#include <array>
#include <utility>

#include "month_view.h"
#include "year_view.h"

namespace calgrid {
namespace {

// The most digits a 32-bit value has: 2147483647.
constexpr std::size_t MostDigits = 10;

// Appends value, which is 0 or more, in decimal, zero padded on the left to at least width
// digits.
void AppendDecimal(TextBuffer& text, std::int32_t value, std::size_t width) {
  std::array<char, MostDigits> digits{};
  std::size_t start = digits.size();
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t length = digits.size() - start; length < width; ++length) {
    AppendText(text, "0");
  }
  AppendText(text, {digits.data() + start, digits.size() - start});
}

}  // namespace

TextBuffer TodayText(const CivilDate& today) {
  // Room for three numbers of any 32-bit value, in the layout's widths or wider.
  TextBuffer text = ReserveText(3 * MostDigits + 2);
  AppendDecimal(text, today.month, 2);
  AppendText(text, "-");
  AppendDecimal(text, today.day, 2);
  AppendText(text, "-");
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
  const TextBuffer today =
      first.empty() && second.empty() ? TodayText(readLocalDate()) : TextBuffer{};
  const CalendarChoice choice = ResolveMonthAndYear(fields, today.View());
  return {0, PrintCalendar(choice, first), {}};
}

}  // namespace calgrid
