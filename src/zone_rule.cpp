#include "zone_rule.h"

#include <algorithm>
#include <cstddef>

#include "calendar.h"

namespace calgrid {
namespace {

// The day a change falls on, in one of the three forms.
enum class DayForm { Julian, Zero, MonthWeek };

struct Change {
  DayForm form;
  std::int32_t number;   // Jn's or n's day; Mm.w.d's month
  std::int32_t week;     // Mm.w.d: 1..5
  std::int32_t weekday;  // Mm.w.d: 0 (Sunday)..6
  std::int32_t seconds;  // the local time of day of the change, -167 h..167 h
};

struct Rule {
  std::int32_t standardOffset;  // seconds east
  bool daylight;
  std::int32_t daylightOffset;
  Change start;  // given in standard time
  Change end;    // given in daylight time
};

constexpr std::int32_t SecondsPerHour = 3600;

// The United States' changes since 2007, 02:00 on the second Sunday of March and the first of
// November: the default of a daylight time without changes.
constexpr Change DefaultStart{DayForm::MonthWeek, 3, 2, 0, 2 * SecondsPerHour};
constexpr Change DefaultEnd{DayForm::MonthWeek, 11, 1, 0, 2 * SecondsPerHour};

// Reads the text a character at a time; at is where the next one is.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;
};

constexpr bool AtEnd(const Cursor& c) {
  return c.at == c.text.size();
}
constexpr char Next(const Cursor& c) {
  return AtEnd(c) ? '\0' : c.text[c.at];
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

// A run of digits worth at most most; stops adding once past it, so no run overflows.
constexpr bool ReadNumber(Cursor& c, std::int32_t most, std::int32_t& value) {
  if (!IsDigit(Next(c))) return false;
  value = 0;
  while (IsDigit(Next(c))) {
    value = value * 10 + (c.text[c.at++] - '0');
    if (value > most) return false;
  }
  return true;
}

constexpr bool ReadName(Cursor& c) {
  const std::size_t start = c.at;
  if (Take(c, '<')) {
    while (IsLetter(Next(c)) || IsDigit(Next(c)) || Next(c) == '+' || Next(c) == '-') ++c.at;
    return c.at - start - 1 >= 3 && Take(c, '>');
  }
  while (IsLetter(Next(c))) ++c.at;
  return c.at - start >= 3;
}

// [+-]hh[:mm[:ss]] in seconds, hours at most mostHours; the sign makes it negative.
constexpr bool ReadTime(Cursor& c, std::int32_t mostHours, std::int32_t& seconds) {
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

constexpr bool ReadChange(Cursor& c, Change& change) {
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
  Cursor c{text};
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

// The day (from 1970-01-01) of the local date on which the change falls in year.
constexpr std::int64_t DayOfChange(const Change& change, std::int64_t year) {
  const std::int64_t january1 = DaysFromCivil(year, 1, 1);
  switch (change.form) {
    case DayForm::Julian:  // February 29 is never counted: J60 is March 1 in every year
      return january1 + change.number - 1 + (IsLeapYear(year) && change.number >= 60 ? 1 : 0);
    case DayForm::Zero:
      return january1 + change.number;
    case DayForm::MonthWeek:
      break;
  }
  // The first such weekday of the month, then w - 1 weeks on; a fifth that the month lacks is
  // its last.
  const std::int64_t first = DaysFromCivil(year, change.number, 1);
  const std::int32_t firstWeekday = WeekdayOfDay(first) - 1;  // 0 (Sunday)..6
  const std::int32_t daysIn = (change.weekday - firstWeekday + 7) % 7 + 7 * (change.week - 1);
  std::int64_t day = first + daysIn;
  const std::int32_t length = change.number == 2
                                  ? (IsLeapYear(year) ? 29 : 28)
                                  : MonthLengths[static_cast<std::size_t>(change.number - 1)];
  if (day - first >= length) day -= 7;
  return day;
}

// The offset at the instant: the last change at or before it says which time holds. The
// changes of the year before and after are counted too, since a change's time of day (up to
// 167 hours) and the offset can carry it into a neighbouring year. At one instant a start
// wins over an end, which is how a daylight time all year ends one year as the next starts.
constexpr std::int32_t OffsetAt(const Rule& rule, std::int64_t unixSeconds) {
  if (!rule.daylight) return rule.standardOffset;
  // Far enough from the ends of 64 bits that a neighbouring year's changes still fit them; the
  // rule repeats every 400 years, and no clock reads so far.
  constexpr std::int64_t Limit = std::int64_t{1} << 60;
  const std::int64_t t = std::clamp(unixSeconds, -Limit, Limit);
  const std::int64_t year = CivilFromDays(FloorDivide(t, SecondsPerDay)).year;
  bool found = false;
  std::int64_t latest = 0;
  bool inDaylight = false;
  bool firstLaterIsStart = false;  // of the change nearest after t, when none is before it
  std::int64_t earliestLater = 0;
  bool anyLater = false;
  for (std::int64_t y = year - 1; y <= year + 1; ++y) {
    for (const bool isStart : {true, false}) {
      const Change& change = isStart ? rule.start : rule.end;
      const std::int32_t offsetBefore = isStart ? rule.standardOffset : rule.daylightOffset;
      const std::int64_t at =
          DayOfChange(change, y) * SecondsPerDay + change.seconds - offsetBefore;
      if (at <= t) {
        if (!found || at > latest || (at == latest && isStart)) {
          latest = at;
          inDaylight = isStart;
        }
        found = true;
      } else if (!anyLater || at < earliestLater || (at == earliestLater && !isStart)) {
        earliestLater = at;
        firstLaterIsStart = isStart;
        anyLater = true;
      }
    }
  }
  // Before the nearest change the other time holds.
  const bool daylight = found ? inDaylight : !firstLaterIsStart;
  return daylight ? rule.daylightOffset : rule.standardOffset;
}

}  // namespace

std::optional<std::int32_t> ZoneRuleOffset(std::string_view rule, std::int64_t unixSeconds) {
  const std::optional<Rule> read = ReadRule(rule);
  if (!read) return std::nullopt;
  return OffsetAt(*read, unixSeconds);
}

bool IsZoneRule(std::string_view rule) {
  return ReadRule(rule).has_value();
}

}  // namespace calgrid
