// The command line, turned into what to show: the command tail is split into fields at every
// blank, comma and semicolon; fields 1 and 2 are checked, and either rejected with a status or
// resolved to a month and year (a month value of 13 or more stands for a whole year).
// Example: "5,2012" -> fields "5", "2012" -> Accepted -> May 2012, YearText "2012".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "calendar.h"
#include "terminal_text.h"

namespace calgrid {

inline constexpr std::int32_t MinYear = 1753;
inline constexpr std::int32_t MaxYear = 3999;

// Each character is a delimiter by itself; there is no quoting and no escape.
inline constexpr std::string_view FieldDelimiters = " ,;";

// The fields of a command tail, found when asked for: nothing is copied or stored, so a tail
// of any length costs only the scan up to the field wanted. The tail is one text (a Windows
// command line, a test's tail) or the arguments after the program name, which stand for their
// text joined with one blank each: a blank inside an argument stays a delimiter just as one
// between arguments is, so every field lies within one argument and is read where it is.
struct CommandFields {
  std::string_view commandTail;            // the tail as one text, when arguments is empty
  std::span<const char* const> arguments;  // else the arguments, each ended by a NUL
};

constexpr CommandFields FieldsOfArguments(std::span<const char* const> arguments) noexcept {
  return {{}, arguments};
}

// A whole Windows command line less its program name: a name in double quotes runs to the next
// quote; an unquoted one to the first character of code 32 or below. Blanks after the name are
// skipped, but not a tab or other control character, which starts the tail. A line that opens
// with a blank has no name. An unclosed quote makes the whole line the name. No scan passes the
// end of the text. Example: "\"C:\\calgrid.exe\"  5 2012" -> "5 2012".
constexpr std::string_view CommandTailFromCommandLine(std::string_view commandLine) noexcept {
  const auto code = [&](std::size_t i) { return static_cast<unsigned char>(commandLine[i]); };
  std::size_t start = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    if (close == std::string_view::npos) return {};
    start = close + 1;
  } else if (!commandLine.empty() && commandLine[0] != ' ') {
    start = 1;
    while (start < commandLine.size() && code(start) > ' ') ++start;
  }
  while (start < commandLine.size() && commandLine[start] == ' ') ++start;
  std::string_view tail = commandLine;
  tail.remove_prefix(start);
  return tail;
}

static_assert(CommandTailFromCommandLine("calgrid.exe\t5 2012") == "\t5 2012");

constexpr CommandFields SplitCommandFields(std::string_view commandTail) noexcept {
  return {commandTail, {}};
}

constexpr bool IsFieldDelimiter(char c) noexcept {
  return std::find(FieldDelimiters.begin(), FieldDelimiters.end(), c) != FieldDelimiters.end();
}

// Field n, counted from 1: the characters between delimiters n-1 and n, untrimmed. A field
// beyond the end reads as empty.
constexpr std::string_view FieldText(const CommandFields& fields, std::size_t n) noexcept {
  const bool joined = !fields.arguments.empty();
  const std::size_t pieces = joined ? fields.arguments.size() : 1;
  std::size_t k = 1;                                           // the field that the scan is in
  for (std::size_t piece = 0; piece < pieces; ++piece, ++k) {  // the blank between is a delimiter
    const std::string_view text = joined ? fields.arguments[piece] : fields.commandTail;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!IsFieldDelimiter(text[i])) continue;
      if (k == n) return {text.data() + start, i - start};
      ++k;
      start = i + 1;
    }
    if (k == n) return {text.data() + start, text.size() - start};
  }
  return {};
}

static_assert(FieldText(SplitCommandFields("5,,2012"), 2).empty());
static_assert(FieldText(SplitCommandFields("5,,2012"), 3) == "2012");
static_assert(FieldText(SplitCommandFields("a b,c;d"), 4) == "d");
inline constexpr std::array<const char*, 3> ExampleArguments = {"5", "", "x,2012"};
static_assert(FieldText(FieldsOfArguments(ExampleArguments), 2).empty());
static_assert(FieldText(FieldsOfArguments(ExampleArguments), 4) == "2012");

constexpr bool IsDigits(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a run of digits; empty gives 0. A value beyond 32 bits reads as the largest
// 32-bit value, which lies above every accepted range just as the exact value would, so any
// number of digits compares correctly in time linear in its length.
constexpr std::int32_t FieldValue(std::string_view digits) noexcept {
  constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value > Largest) return static_cast<std::int32_t>(Largest);
  }
  return static_cast<std::int32_t>(value);
}

// The exit status is the absolute value.
enum class ArgumentStatus : std::int32_t {
  Accepted = 0,
  FirstFieldRejected = -1,
  SecondFieldRejected = -2,
};

// The order of the tests settles which field is named when both are bad: a non-digit in the
// first, then anything wrong with the second, then the range of the first.
constexpr ArgumentStatus ValidateArguments(std::string_view first,
                                           std::string_view second) noexcept {
  const auto inRange = [](std::string_view digits, std::int32_t low, std::int32_t high) {
    const std::int32_t value = FieldValue(digits);
    return value >= low && value <= high;
  };
  if (!first.empty() && !IsDigits(first)) return ArgumentStatus::FirstFieldRejected;
  if (!second.empty() && (!IsDigits(second) || !inRange(second, MinYear, MaxYear))) {
    return ArgumentStatus::SecondFieldRejected;
  }
  if (first.empty()) {
    // A year with no month before it (",2012") would show a calendar of no month at all.
    return second.empty() ? ArgumentStatus::Accepted : ArgumentStatus::FirstFieldRejected;
  }
  const bool yearAlone = second.empty();
  return inRange(first, yearAlone ? MinYear : 1, yearAlone ? MaxYear : MonthsPerYear)
             ? ArgumentStatus::Accepted
             : ArgumentStatus::FirstFieldRejected;
}

constexpr int ExitStatusOf(ArgumentStatus status) noexcept {
  return -static_cast<std::int32_t>(status);
}

struct Rejection {
  ConsoleMessage message;  // "Bad number - " and the field exactly as typed, with no line end
  int exitStatus;
};

// For a rejecting status only.
Rejection ReportBadNumber(ArgumentStatus status, const CommandFields& fields);

struct CalendarChoice {
  std::int32_t month;         // 1..12, or 13 and more: the whole year of that number
  std::int32_t year;          // the year of a single month; 0 with a whole year
  std::string_view yearText;  // digits of the year, from the second field or from todayText
};

// For accepted fields only. With fields 1 and 2 both empty the choice is the month of
// todayText, "MM-DD-YYYY", which is read only then.
CalendarChoice ResolveMonthAndYear(std::string_view first, std::string_view second,
                                   std::string_view todayText);
inline CalendarChoice ResolveMonthAndYear(const CommandFields& fields, std::string_view todayText) {
  return ResolveMonthAndYear(FieldText(fields, 1), FieldText(fields, 2), todayText);
}

}  // namespace calgrid
