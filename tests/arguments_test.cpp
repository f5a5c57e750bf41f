// The command tail from fields to status to the month and year shown.
#include "arguments.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "program_flow.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace calgrid {
namespace {

constexpr auto Accepted = ArgumentStatus::Accepted;
constexpr auto First = ArgumentStatus::FirstFieldRejected;
constexpr auto Second = ArgumentStatus::SecondFieldRejected;

// Today, for every row that falls back on it: 5 March 2024. Counted, since the clock is to
// be read only when no field names a month or year.
int todayReads = 0;
CivilDate Today() {
  ++todayReads;
  return {2024, 3, 5};
}

const std::string TwentyNines(20, '9');

// A message as the terminal gets it, before its characters are shown.
std::string Joined(const ConsoleMessage& message) {
  return std::string(message.lead) + std::string(message.detail);
}

struct TailCase {
  std::string tail;
  std::string first;
  std::string second;
  ArgumentStatus status;
  // For accepted rows only.
  std::int32_t month = 0;
  std::int32_t year = 0;
  std::string yearText = {};
};

TEST(CommandArguments, EveryTailGivesItsFieldsStatusAndChoice) {
  const TailCase cases[] = {
      {"", "", "", Accepted, 3, 2024, "2024"},
      {"5 2012", "5", "2012", Accepted, 5, 2012, "2012"},
      {"5,2012", "5", "2012", Accepted, 5, 2012, "2012"},
      {"5;2012", "5", "2012", Accepted, 5, 2012, "2012"},
      {"05 02012", "05", "02012", Accepted, 5, 2012, "2012"},
      {"00012 2012", "00012", "2012", Accepted, 12, 2012, "2012"},
      {"5 2012 junk", "5", "2012", Accepted, 5, 2012, "2012"},
      {"2012", "2012", "", Accepted, 2012, 0, ""},
      {"2012 ", "2012", "", Accepted, 2012, 0, ""},
      {"1753", "1753", "", Accepted, 1753, 0, ""},
      {"3999", "3999", "", Accepted, 3999, 0, ""},
      {"02012", "02012", "", Accepted, 2012, 0, ""},
      {",", "", "", Accepted, 3, 2024, "2024"},
      {";;", "", "", Accepted, 3, 2024, "2024"},
      {",,2012", "", "", Accepted, 3, 2024, "2024"},
      {"5  2012", "5", "", First},
      {"5, 2012", "5", "", First},
      {"12", "12", "", First},
      {"1752", "1752", "", First},
      {"4000", "4000", "", First},
      {"0 2012", "0", "2012", First},
      {"13 2012", "13", "2012", First},
      {"1 1753", "1", "1753", Accepted, 1, 1753, "1753"},
      {"12 3999", "12", "3999", Accepted, 12, 3999, "3999"},
      {"5 1752", "5", "1752", Second},
      {"5 4000", "5", "4000", Second},
      {"13 1752", "13", "1752", Second},
      {"x 1752", "x", "1752", First},
      {"5 20x2", "5", "20x2", Second},
      {"+5 2012", "+5", "2012", First},
      {"-5 2012", "-5", "2012", First},
      {"5.0 2012", "5.0", "2012", First},
      // The codes just below and above the digits, where a value read from them would pass.
      {"1/ 2012", "1/", "2012", First},
      {"0: 2012", "0:", "2012", First},
      {"5 201/", "5", "201/", Second},
      {"5 201:", "5", "201:", Second},
      {"201/", "201/", "", First},
      {"201:", "201:", "", First},
      // Values that a 32-bit reading would wrap onto May and onto 2012.
      {"4294967301 2012", "4294967301", "2012", First},
      {"5 4294969308", "5", "4294969308", Second},
      {";5", "", "5", Second},
      {"5\t2012", "5\t2012", "", First},
      {"\t5 2012", "\t5", "2012", First},
      {"\"5\" 2012", "\"5\"", "2012", First},
      {TwentyNines, TwentyNines, "", First},
      {TwentyNines + " 2012", TwentyNines, "2012", First},
      {"5 " + TwentyNines, "5", TwentyNines, Second},
      {"5 \xff", "5", "\xff", Second},
      // A year with no month would print a calendar of no month: the empty month is rejected.
      {",2012", "", "2012", First},
      {";2012", "", "2012", First},
      {" 2012", "", "2012", First},
  };
  const auto check = [](const TailCase& c) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    todayReads = 0;
    const RunOutcome run = RunCalendarCommand(c.tail, Today);
    EXPECT_EQ(todayReads, c.status == Accepted && c.first.empty() && c.second.empty() ? 1 : 0);
    // The stages in between, for what the outcome shows only in part or not at all: the fields
    // as cut, the status apart from the exit status, and the month and year values chosen.
    const CommandFields fields = SplitCommandFields(c.tail);
    EXPECT_EQ(FieldText(fields, 1), c.first);
    EXPECT_EQ(FieldText(fields, 2), c.second);
    ASSERT_EQ(ValidateArguments(FieldText(fields, 1), FieldText(fields, 2)), c.status);
    if (c.status == Accepted) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(Joined(run.message), "");
      EXPECT_NE(run.calendar.View(), "");
      const CalendarChoice choice = ResolveMonthAndYear(fields, "03-05-2024");
      EXPECT_EQ(choice.month, c.month);
      EXPECT_EQ(choice.year, c.year);
      EXPECT_EQ(choice.yearText, c.yearText);
    } else {
      EXPECT_EQ(Joined(run.message), "Bad number - " + (c.status == First ? c.first : c.second));
      EXPECT_EQ(run.exitStatus, c.status == First ? 1 : 2);
      EXPECT_EQ(run.calendar.View(), "");
    }
  };
  // Leading zeros never change a decision, however many: every row again with more zeros
  // before each typed field than any fixed-width integer holds digits. A field is only ever
  // shown as typed, so a rejection then names the padded field.
  const std::string zeros(64, '0');
  const auto pad = [&](const std::string& field) { return field.empty() ? field : zeros + field; };
  for (const TailCase& c : cases) {
    check(c);
    TailCase padded = c;
    padded.first = pad(c.first);
    padded.second = pad(c.second);
    padded.tail = padded.first;
    if (c.tail.size() > c.first.size()) {
      padded.tail += c.tail[c.first.size()] + padded.second +
                     c.tail.substr(c.first.size() + 1 + c.second.size());
    }
    check(padded);
  }
}

// Fields 1 to count.
std::vector<std::string_view> FirstFields(const CommandFields& fields, std::size_t count) {
  std::vector<std::string_view> first;
  for (std::size_t n = 1; n <= count; ++n) first.push_back(FieldText(fields, n));
  return first;
}

TEST(CommandFields, OneMoreFieldThanDelimitersWithNothingTrimmed) {
  const struct {
    const char* tail;
    std::vector<std::string_view> fields;
  } cases[] = {
      {"", {""}},
      {" ", {"", ""}},
      {"a", {"a"}},
      {" ,;", {"", "", "", ""}},
      {"a b,c;d", {"a", "b", "c", "d"}},
      {"\"a b\"", {"\"a", "b\""}},
      {"\ta\t", {"\ta\t"}},
  };
  for (const auto& c : cases) {
    // Every field of the tail, then fields beyond its end, which read as empty.
    std::vector<std::string_view> expected = c.fields;
    expected.insert(expected.end(), 2, "");
    EXPECT_EQ(FirstFields(SplitCommandFields(c.tail), c.fields.size() + 2), expected)
        << '"' << c.tail << '"';
  }
  EXPECT_EQ(FieldText(SplitCommandFields("a"), 2), "");
  EXPECT_EQ(FieldText(SplitCommandFields("a b"), 0), "");
}

TEST(CommandTail, ArgumentsReadAsIfJoinedWithOneBlank) {
  // The fields found in the arguments where they are, against those of the joined tail.
  const struct {
    std::vector<const char*> arguments;
    const char* joined;
  } cases[] = {
      {{"5  2012"}, "5  2012"},
      {{"", "2012"}, " 2012"},
      {{"5", "", "2012"}, "5  2012"},
      {{"5", "2012", "x"}, "5 2012 x"},
      {{"5,", "2012"}, "5, 2012"},
      {{"a b,c;d", "e"}, "a b,c;d e"},
      {{";", ""}, "; "},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const CommandFields fromArguments = FieldsOfArguments(c.arguments);
    const CommandFields fromTail = SplitCommandFields(c.joined);
    for (std::size_t n = 0; n <= 7; ++n) {
      EXPECT_EQ(FieldText(fromArguments, n), FieldText(fromTail, n))
          << '"' << c.joined << "\" field " << n;
    }
    const RunOutcome run = RunCalendarCommand(fromArguments, Today);
    EXPECT_EQ(run.exitStatus, RunCalendarCommand(c.joined, Today).exitStatus) << c.joined;
  }
}

TEST(CommandTail, TheWindowsProgramNameIsSkippedAsTheConsoleDoes) {
  const struct {
    const char* label;
    std::string commandLine;
    std::string tail;
  } cases[] = {
      {"quoted name, blanks", "\"C:\\Program Files\\calgrid.exe\"   5 2012", "5 2012"},
      {"quoted name, no blank", "\"calgrid.exe\"5 2012", "5 2012"},
      {"unquoted name", "calgrid.exe 5 2012", "5 2012"},
      {"several blanks", "calgrid.exe    5 2012", "5 2012"},
      {"tab after the name starts the tail", "calgrid.exe\t5 2012", "\t5 2012"},
      {"another control character too",
       "calgrid.exe\x01"
       "5",
       "\x01"
       "5"},
      {"codes 128 to 255 belong to the name", "cal\xe9grid.exe\xff 2012", "2012"},
      {"leading blank: no name", " 5 2012", "5 2012"},
      {"leading blanks: no name", "   2012", "2012"},
      {"name and blanks only", "calgrid.exe   ", ""},
      {"name alone", "calgrid.exe", ""},
      {"quoted name alone", "\"calgrid.exe\"", ""},
      {"empty command line", "", ""},
      {"unclosed quote", "\"calgrid.exe 5 2012", ""},
      {"quote inside the tail stays", "calgrid.exe \"5\" 2012", "\"5\" 2012"},
      {"trailing blanks stay", "calgrid.exe 2012  ", "2012  "},
      {"a tab is not skipped after a quote", "\"calgrid.exe\"\t2012", "\t2012"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandTailFromCommandLine(c.commandLine), c.tail) << c.label;
  }
}

TEST(FieldValue, ComparesByExactValueHoweverManyDigits) {
  EXPECT_EQ(FieldValue(""), 0);
  EXPECT_EQ(FieldValue("0002012"), 2012);
  EXPECT_EQ(FieldValue("2147483647"), 2147483647);
  // Past 32 bits every value lies above every range, as the exact value would.
  EXPECT_EQ(FieldValue("2147483648"), 2147483647);
  EXPECT_EQ(FieldValue(std::string(1'000'000, '9')), 2147483647);
  EXPECT_EQ(ValidateArguments("0000000000000000000005", "000000000000002012"), Accepted);
}

// The whole run for a rejected tail of n bytes: fields, checks and the rejection text.
std::size_t ArgumentStage(const std::string& tail) {
  return Joined(RunCalendarCommand(tail, Today).message).size();
}

// The processor time this thread has used, in seconds. The C library's clock() is that on Linux,
// but the wall clock since the start on Windows, where a busy machine's other work would count.
double ProcessorSeconds() {
#ifdef _WIN32
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
#else
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

TEST(CommandArguments, LongTailsCostTimeInProportionToTheirLength) {
  // Processor time per run, not the wall clock, so that other work on a loaded machine does not
  // count; over runs that take at least 50 ms together, so that the clock's grain (Wine reads a
  // thread's times in the kernel's 10 ms ticks) does not; the best of nine such spans, since
  // even processor time grows when other work takes the caches (a ratio of 31 was seen once
  // with the best of three, on a machine running six package builds at once).
  const auto costOfOneRun = [](const std::string& tail) {
    double best = std::numeric_limits<double>::max();
    for (int attempt = 0; attempt < 9; ++attempt) {
      int runs = 0;
      const double start = ProcessorSeconds();
      double now = start;
      while (now - start < 0.05) {
        EXPECT_GT(ArgumentStage(tail), 0U);
        ++runs;
        now = ProcessorSeconds();
      }
      best = std::min(best, (now - start) / runs);
    }
    return best;
  };
  // A million digits in one field, and a million bytes of fields: ten times the bytes must
  // cost about ten times the time; a quadratic stage would cost a hundred.
  for (const std::string unit : {"9", "9,"}) {
    std::string small;
    for (std::size_t i = 0; small.size() < 100'000; ++i) small += unit;
    std::string large;
    for (std::size_t i = 0; large.size() < 1'000'000; ++i) large += unit;
    const double ratio = costOfOneRun(large) / costOfOneRun(small);
    EXPECT_LT(ratio, 30.0) << "unit \"" << unit << "\"";
  }
}

}  // namespace
}  // namespace calgrid
