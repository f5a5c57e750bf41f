#include "zone_rule.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "calendar.h"

namespace calgrid {
namespace {

using Change = ZoneRuleChange;
using Rule = ZoneRule;
using DayForm = ChangeDay;

constexpr std::int32_t SecondsPerHour = 3600;

// The United States' changes since 2007, 02:00 on the second Sunday of March and the first of
// November: the default of a daylight time without changes.
constexpr Change DefaultStart{DayForm::MonthWeek, 3, 2, 0, 2 * SecondsPerHour};
constexpr Change DefaultEnd{DayForm::MonthWeek, 11, 1, 0, 2 * SecondsPerHour};

// Reads the text a character at a time; at is where the next one is, end where the text ends.
struct Cursor {
  const char* at;
  const char* end;
};

constexpr bool AtEnd(const Cursor& c) {
  return c.at == c.end;
}
constexpr char Next(const Cursor& c) {
  return AtEnd(c) ? '\0' : *c.at;
}
constexpr bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}
constexpr bool IsLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

constexpr bool Take(Cursor& c, char expected) {
  if (Next(c) != expected) return false;
  ++c.at;
  return true;
}

// The readers below are inlined into the one that reads a rule: called a few times a rule,
// each call cost more than the few characters it reads.

// A run of digits worth at most most; stops adding once past it, so no run overflows.
[[gnu::always_inline]] constexpr bool ReadNumber(Cursor& c, std::int32_t most,
                                                 std::int32_t& value) {
  const char* const start = c.at;
  value = 0;
  while (IsDigit(Next(c))) {
    value = value * 10 + (*c.at++ - '0');
    if (value > most) return false;
  }
  return c.at != start;
}

[[gnu::always_inline]] constexpr bool ReadName(Cursor& c) {
  const char* const start = c.at;
  if (Take(c, '<')) {
    while (IsLetter(Next(c)) || IsDigit(Next(c)) || Next(c) == '+' || Next(c) == '-') ++c.at;
    return c.at - start - 1 >= 3 && Take(c, '>');
  }
  while (IsLetter(Next(c))) ++c.at;
  return c.at - start >= 3;
}

// [+-]hh[:mm[:ss]] in seconds, hours at most mostHours; the sign makes it negative.
[[gnu::always_inline]] constexpr bool ReadTime(Cursor& c, std::int32_t mostHours,
                                               std::int32_t& seconds) {
  const bool negative = Take(c, '-');
  if (!negative) Take(c, '+');
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t secs = 0;
  if (!ReadNumber(c, mostHours, hours)) return false;
  if (Take(c, ':') && (!ReadNumber(c, 59, minutes) || (Take(c, ':') && !ReadNumber(c, 59, secs)))) {
    return false;
  }
  seconds = hours * SecondsPerHour + minutes * 60 + secs;
  if (negative) seconds = -seconds;
  return true;
}

[[gnu::always_inline]] constexpr bool ReadChange(Cursor& c, Change& change) {
  change = {DayForm::Zero, 0, 0, 0, 2 * SecondsPerHour};
  if (Take(c, 'J')) {
    change.form = DayForm::Julian;
    if (!ReadNumber(c, 365, change.number) || change.number < 1) return false;
  } else if (Take(c, 'M')) {
    change.form = DayForm::MonthWeek;
    if (!ReadNumber(c, 12, change.number) || change.number < 1 || !Take(c, '.') ||
        !ReadNumber(c, 5, change.week) || change.week < 1 || !Take(c, '.') ||
        !ReadNumber(c, 6, change.weekday)) {
      return false;
    }
  } else if (!ReadNumber(c, 365, change.number)) {
    return false;
  }
  return !Take(c, '/') || ReadTime(c, 167, change.seconds);
}

// The whole text, or nothing: a text with anything left over is not a rule.
constexpr std::optional<Rule> ReadRule(std::string_view text) {
  Cursor c{text.data(), text.data() + text.size()};
  Rule rule{0, false, 0, DefaultStart, DefaultEnd};
  std::int32_t west = 0;
  if (!ReadName(c) || !ReadTime(c, 24, west)) return std::nullopt;
  rule.standardOffset = -west;
  if (AtEnd(c)) return rule;
  if (!ReadName(c)) return std::nullopt;
  rule.daylight = true;
  rule.daylightOffset = rule.standardOffset + SecondsPerHour;
  const char next = Next(c);
  if (IsDigit(next) || next == '+' || next == '-') {
    if (!ReadTime(c, 24, west)) return std::nullopt;
    rule.daylightOffset = -west;
  }
  if (Take(c, ',') && (!ReadChange(c, rule.start) || !Take(c, ',') || !ReadChange(c, rule.end))) {
    return std::nullopt;
  }
  if (!AtEnd(c)) return std::nullopt;
  return rule;
}

constexpr bool IsLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of a common year before each month.
constexpr std::array<std::int32_t, MonthsPerYear> DaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                                     181, 212, 243, 273, 304, 334};

// A year as the changes need it: the day (from 1970-01-01) of its January 1, that day's
// weekday, 0 (Sunday)..6, and whether it leaps.
struct YearStart {
  std::int64_t january1;
  std::int32_t weekday;
  bool leap;
};

// The year of a day, from the day's date: its January 1 lies the days of the months before
// and of the month so far back.
constexpr YearStart YearStartOf(std::int64_t day, const WideCivilDate& date) {
  const bool leap = IsLeapYear(date.year);
  const auto month = static_cast<std::size_t>(date.month - 1);
  const std::int64_t january1 =
      day - DaysBeforeMonth[month] - (leap && month >= 2 ? 1 : 0) - (date.day - 1);
  return {january1, WeekdayOfDay(january1) - 1, leap};
}
// The years either side, from the weekday moving on by a day a year and two a leap year.
constexpr YearStart NextYearStart(const YearStart& start, std::int64_t year) {
  const std::int32_t length = start.leap ? 366 : 365;
  return {start.january1 + length,
          static_cast<std::int32_t>(static_cast<std::uint32_t>(start.weekday + length) % 7),
          IsLeapYear(year + 1)};
}
constexpr YearStart PreviousYearStart(const YearStart& start, std::int64_t year) {
  const bool leap = IsLeapYear(year - 1);
  const std::int32_t length = leap ? 366 : 365;
  return {
      start.january1 - length,
      static_cast<std::int32_t>(static_cast<std::uint32_t>(start.weekday + 7 * 53 - length) % 7),
      leap};
}

// The days before each month less whole weeks: how far the month's first weekday lies after
// January 1's in a common year.
constexpr std::array<std::int32_t, MonthsPerYear> WeekdaysBeforeMonth = {0, 3, 3, 6, 1, 4,
                                                                         6, 2, 5, 0, 3, 5};
static_assert([] {
  for (std::size_t m = 0; m < MonthsPerYear; ++m) {
    if (WeekdaysBeforeMonth[m] != DaysBeforeMonth[m] % 7) return false;
  }
  return true;
}());

// The day (from 1970-01-01) of the local date on which the change falls in the year.
[[gnu::always_inline]] constexpr std::int64_t DayOfChange(const Change& change,
                                                          const YearStart& year) {
  switch (change.form) {
    case DayForm::Julian:  // February 29 is never counted: J60 is March 1 in every year
      return year.january1 + change.number - 1 + (year.leap && change.number >= 60 ? 1 : 0);
    case DayForm::Zero:
      return year.january1 + change.number;
    case DayForm::MonthWeek:
      break;
  }
  // The first such weekday of the month, then w - 1 weeks on; a fifth that the month lacks is
  // its last.
  const auto month = static_cast<std::size_t>(change.number - 1);
  // Weekdays are stepped on by the days before the month, a week at a time left out: each sum
  // stays below two weeks, and one subtraction brings it back into one.
  const std::int32_t leapDay = year.leap && month >= 2 ? 1 : 0;
  const std::int32_t before = DaysBeforeMonth[month] + leapDay;
  std::int32_t firstWeekday = year.weekday + WeekdaysBeforeMonth[month] + leapDay;  // 0..13
  if (firstWeekday >= 7) firstWeekday -= 7;
  std::int32_t daysIn = change.weekday - firstWeekday;  // -6..6
  if (daysIn < 0) daysIn += 7;
  daysIn += 7 * (change.week - 1);
  const std::int32_t length = month == 1 ? (year.leap ? 29 : 28) : MonthLengths[month];
  if (daysIn >= length) daysIn -= 7;
  return year.january1 + before + daysIn;
}

// A year's start and end of daylight time as instants in UTC. The start is given in standard
// time, the end in daylight time.
constexpr std::int64_t StartOf(const Rule& rule, const YearStart& year) {
  return DayOfChange(rule.start, year) * SecondsPerDay + rule.start.seconds - rule.standardOffset;
}
constexpr std::int64_t EndOf(const Rule& rule, const YearStart& year) {
  return DayOfChange(rule.end, year) * SecondsPerDay + rule.end.seconds - rule.daylightOffset;
}

// Whether daylight time holds at t, in the year. Where the year's daylight time starts before
// it ends (the north), it holds from each year's start to that year's end; elsewhere standard
// time holds from each year's end to that year's start. A neighbouring year's span counts too:
// a change's time of day (up to 167 hours), its day (n = 365 is the next year's first in a
// common year) and the offset can carry it into the year, as daylight time all year does
// (from January 1 at 00:00 to December 31 at 24:00 and the saving). Each change falls later
// every year, by 364 days at least, so only the year before can reach an instant before the
// year's own span, and only the year after one past it; of that year's changes, the second
// is reckoned only when the first leaves the answer open.
constexpr bool InDaylight(const Rule& rule, std::int64_t year, const YearStart& own,
                          std::int64_t t) {
  const std::int64_t start = StartOf(rule, own);
  const std::int64_t end = EndOf(rule, own);
  const bool north = start < end;
  const std::int64_t first = north ? start : end;
  const std::int64_t last = north ? end : start;
  if (first <= t && t < last) return north;
  const YearStart other = t < first ? PreviousYearStart(own, year) : NextYearStart(own, year);
  if (north) return StartOf(rule, other) <= t && t < EndOf(rule, other);
  return !(EndOf(rule, other) <= t && t < StartOf(rule, other));
}

constexpr std::int32_t OffsetAt(const Rule& rule, std::int64_t unixSeconds) {
  if (!rule.daylight) return rule.standardOffset;
  // Far enough from the ends of 64 bits that a neighbouring year's changes still fit them; the
  // rule repeats every 400 years, and no clock reads so far.
  constexpr std::int64_t Limit = std::int64_t{1} << 60;
  const std::int64_t t = std::clamp(unixSeconds, -Limit, Limit);
  const std::int64_t day = FloorDivide(t, SecondsPerDay);
  const WideCivilDate date = CivilFromDays(day);
  return InDaylight(rule, date.year, YearStartOf(day, date), t) ? rule.daylightOffset
                                                                : rule.standardOffset;
}

}  // namespace

std::optional<ZoneRule> ReadZoneRule(std::string_view rule) {
  return ReadRule(rule);
}

std::int32_t ZoneRuleOffsetAt(const ZoneRule& rule, std::int64_t unixSeconds) {
  return OffsetAt(rule, unixSeconds);
}

std::optional<std::int32_t> ZoneRuleOffset(std::string_view rule, std::int64_t unixSeconds) {
  const std::optional<Rule> read = ReadRule(rule);
  if (!read) return std::nullopt;
  return OffsetAt(*read, unixSeconds);
}

bool IsZoneRule(std::string_view rule) {
  return ReadRule(rule).has_value();
}

}  // namespace calgrid
