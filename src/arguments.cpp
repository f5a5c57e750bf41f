#include "arguments.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace calgrid {

std::string CommandTailFromArguments(std::span<const char* const> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    tail.append(arguments[i]);
  }
  return tail;
}

Rejection ReportBadNumber(ArgumentStatus status, const CommandFields& fields) {
  const std::string_view field =
      FieldText(fields, status == ArgumentStatus::FirstFieldRejected ? 1 : 2);
  std::string message = "Bad number - ";
  message.append(field);
  return {std::move(message), ExitStatusOf(status)};
}

void AppendDecimal(std::string& text, std::int32_t value, std::size_t width) {
  std::array<char, 16> digits{};
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), value < 0 ? 0 : value);
  const auto length = static_cast<std::size_t>(result.ptr - digits.data());
  if (length < width) text.append(width - length, '0');
  text.append(digits.data(), length);
}

CalendarChoice ResolveMonthAndYear(const CommandFields& fields, std::string_view todayText) {
  const std::string_view first = FieldText(fields, 1);
  const std::string_view second = FieldText(fields, 2);
  if (first.empty() && second.empty()) {
    // "MM-DD-YYYY": the month from the first two characters, the year from the seventh on.
    const std::string_view today = todayText;
    const std::string_view todayYear = today.substr(std::min<std::size_t>(6, today.size()));
    return {FieldValue(today.substr(0, 2)), FieldValue(todayYear), std::string(todayYear)};
  }
  const std::int32_t year = FieldValue(second);
  std::string yearText;
  if (year != 0) AppendDecimal(yearText, year, 1);  // digits only: leading zeros go
  return {FieldValue(first), year, std::move(yearText)};
}

}  // namespace calgrid
