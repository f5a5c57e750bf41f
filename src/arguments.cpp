#include "arguments.h"

#include <charconv>

#include "month_view.h"
#include "year_view.h"

namespace calgrid {

std::string CommandTailFromArguments(std::span<const char* const> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    tail.append(arguments[i]);
  }
  return tail;
}

CommandFields SplitCommandFields(std::string_view commandTail) {
  CommandFields fields;
  std::size_t start = 0;
  for (std::size_t end = commandTail.find_first_of(FieldDelimiters); end != std::string_view::npos;
       end = commandTail.find_first_of(FieldDelimiters, start)) {
    fields.push_back(commandTail.substr(start, end - start));
    start = end + 1;
  }
  fields.push_back(commandTail.substr(start));
  return fields;
}

Rejection ReportBadNumber(ArgumentStatus status, const CommandFields& fields) {
  const std::string_view field =
      FieldText(fields, status == ArgumentStatus::FirstFieldRejected ? 1 : 2);
  std::string message = "Bad number - ";
  message.append(field);
  return {std::move(message), ExitStatusOf(status)};
}

namespace {

// Appends value in decimal, zero padded on the left to at least width digits.
void AppendPadded(std::string& text, std::int32_t value, std::size_t width) {
  std::array<char, 16> digits{};
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), value < 0 ? 0 : value);
  const auto length = static_cast<std::size_t>(result.ptr - digits.data());
  if (length < width) text.append(width - length, '0');
  text.append(digits.data(), length);
}

}  // namespace

std::string TodayText(const CivilDate& today) {
  std::string text;
  AppendPadded(text, today.month, 2);
  text.push_back('-');
  AppendPadded(text, today.day, 2);
  text.push_back('-');
  AppendPadded(text, today.year, 4);
  return text;
}

CalendarChoice ResolveMonthAndYear(const CommandFields& fields, std::string_view todayText) {
  const std::string_view first = FieldText(fields, 1);
  const std::string_view second = FieldText(fields, 2);
  if (first.empty() && second.empty()) {
    const std::string_view todayYear = todayText.substr(6);
    return {FieldValue(todayText.substr(0, 2)), FieldValue(todayYear), std::string(todayYear)};
  }
  const std::int32_t year = FieldValue(second);
  std::string yearText;
  if (year != 0) AppendPadded(yearText, year, 1);  // digits only: leading zeros go
  return {FieldValue(first), year, std::move(yearText)};
}

void PrintCalendar(OutputText& output, const CalendarChoice& choice, std::string_view firstField) {
  if (choice.month >= 13) {
    PrintYearView(output, choice.month, firstField);
  } else {
    PrintMonthView(output, choice.year, choice.month, choice.yearText);
  }
}

}  // namespace calgrid
