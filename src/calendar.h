// Gregorian calendar arithmetic: the length of a month, the weekday of a date, and the civil
// date of a count of seconds since 1970-01-01 UTC. DayOfWeek and DaysInMonth are valid for
// every year from 1 on; the count of days and the date of a second for any year, before the
// epoch too. The program shows the years 1753 to 3999 and today's; DayOfWeek reckons January
// and February with the year before, so January 1753 computes with 1752. The Gregorian leap
// rule applies to every year, with no change-over from the Julian calendar.
// Example: DayOfWeek(2012, 5, 1) == Weekday 3 (Tuesday); DaysInMonth(2000, 2) == 29;
//          CivilDateAt(951782400) == {2000, 2, 29}.
#pragma once

#include <array>
#include <cstdint>

namespace calgrid {

// Months run 1 (January) to 12 (December); weekdays 1 (Sunday) to 7 (Saturday).
inline constexpr std::int32_t MonthsPerYear = 12;

// A day of the calendar, as a clock gives it.
struct CivilDate {
  std::int32_t year;
  std::int32_t month;  // 1..12
  std::int32_t day;    // 1..31
};

// Days of each month in a common year, indexed by month - 1; February is mended by the leap rule.
inline constexpr std::array<std::int32_t, MonthsPerYear> MonthLengths = {31, 28, 31, 30, 31, 30,
                                                                         31, 31, 30, 31, 30, 31};

// How far the weekday of day d of a month lies ahead of d itself, in a year counted from March,
// indexed by month - 1. January and February are read against the previous year, so the leap
// day falls at the end of that year and needs no entry of its own.
inline constexpr std::array<std::int32_t, MonthsPerYear> MonthOffsets = {0, 3, 2, 5, 0, 3,
                                                                         5, 1, 4, 6, 2, 4};

// Number of days of a month, 28 to 31; 0 for a month outside 1..12, which names no month.
constexpr std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) noexcept {
  if (month < 1 || month > MonthsPerYear) return 0;
  if (month != 2) return MonthLengths[static_cast<std::size_t>(month - 1)];
  // Every fourth year leaps, except the century years, except every fourth century.
  if (year % 400 == 0) return 29;
  if (year % 100 == 0) return 28;
  return year % 4 == 0 ? 29 : 28;
}

// Weekday of a date, 1 (Sunday) to 7 (Saturday), for year >= 1 and month 1..12.
constexpr std::int32_t DayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
  // Counting the year from March puts the leap day last, where it shifts nothing that follows.
  const std::int32_t y = month < 3 ? year - 1 : year;
  const std::int32_t century = y / 100;
  const std::int32_t yearInCentury = y % 100;
  const std::int32_t s = day + MonthOffsets[static_cast<std::size_t>(month - 1)];
  // Each year moves a weekday on by 1 and each leap year by 1 more: yy + yy/4, which is
  // (yy mod 4) + 5 * (yy / 4). Each century moves it on by 5*c + c/4, which modulo 7 is
  // 5 * (c mod 4). The offsets are tuned so that the sum modulo 7 is 0 for a Sunday.
  const std::int32_t t = yearInCentury % 4 + 5 * (yearInCentury / 4 + century % 4) + s;
  return t % 7 + 1;
}

// A count of whole days, rounded towards the past: -1 s lies in day -1, 1969-12-31.
constexpr std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) noexcept {
  const std::int64_t quotient = value / divisor;
  return quotient - (value % divisor < 0 ? 1 : 0);
}

// Day 0 is 1970-01-01, a Thursday; its weekday as DayOfWeek numbers them, 1 (Sunday) to 7.
constexpr std::int32_t WeekdayOfDay(std::int64_t days) noexcept {
  return static_cast<std::int32_t>(days - 7 * FloorDivide(days + 4, 7) + 4) + 1;
}

// Days from 1970-01-01 to the date, for any year whose days fit 64 bits; month 1..12. The year
// is counted from March, so that the leap day ends it, and in eras of 400 years, the period of
// the leap rule (146,097 days), so that only a year within its era needs the rule.
constexpr std::int64_t DaysFromCivil(std::int64_t year, std::int32_t month,
                                     std::int32_t day) noexcept {
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = FloorDivide(y, 400);
  const std::int64_t yearOfEra = y - era * 400;                           // 0..399
  const std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;  // 0..11
  // March to July and August to December run 31, 30, 31, 30, 31 days: 153 days a five months,
  // which the rounding of (153 m + 2) / 5 spreads over them.
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;  // 0..365
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;  // 719,468 days from 0000-03-01 to 1970-01-01
}

// The civil date of a count of days from 1970-01-01, the inverse of DaysFromCivil. The year is
// 64 bits wide here, so that any count of days has one.
struct WideCivilDate {
  std::int64_t year;
  std::int32_t month;  // 1..12
  std::int32_t day;    // 1..31
};
constexpr WideCivilDate CivilFromDays(std::int64_t days) noexcept {
  const std::int64_t fromMarch = days + 719468;  // days since 0000-03-01
  const std::int64_t era = FloorDivide(fromMarch, 146097);
  const std::int64_t dayOfEra = fromMarch - era * 146097;  // 0..146096
  // Undoes the days of the years before: one leap day every 1460 days, none every 36524 days,
  // one again at the era's last day, leave 365 days a year.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0..11
  const auto day = static_cast<std::int32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const auto month =
      static_cast<std::int32_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

inline constexpr std::int64_t SecondsPerDay = 86400;

// The civil date, in UTC, of a count of seconds since 1970-01-01 00:00:00 UTC; a local date
// from the seconds plus the zone's offset. Valid while the year fits 32 bits, some two billion
// years either side of 1970; past that the year wraps.
constexpr CivilDate CivilDateAt(std::int64_t unixSeconds) noexcept {
  const WideCivilDate date = CivilFromDays(FloorDivide(unixSeconds, SecondsPerDay));
  return {static_cast<std::int32_t>(date.year), date.month, date.day};
}

// The worked dates, checked by the compiler.
static_assert(DayOfWeek(1753, 1, 1) == 2);    // Monday
static_assert(DayOfWeek(2000, 1, 1) == 7);    // Saturday
static_assert(DayOfWeek(2000, 2, 29) == 3);   // Tuesday
static_assert(DayOfWeek(2000, 3, 1) == 4);    // Wednesday
static_assert(DayOfWeek(2012, 5, 1) == 3);    // Tuesday
static_assert(DayOfWeek(3999, 3, 1) == 2);    // Monday
static_assert(DayOfWeek(3999, 12, 31) == 6);  // Friday
static_assert(DaysInMonth(2000, 2) == 29 && DaysInMonth(2012, 2) == 29 &&
              DaysInMonth(2400, 2) == 29);
static_assert(DaysInMonth(1800, 2) == 28 && DaysInMonth(1900, 2) == 28 &&
              DaysInMonth(2100, 2) == 28 && DaysInMonth(2013, 2) == 28);
static_assert(DaysFromCivil(1970, 1, 1) == 0 && DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilDateAt(-1).year == 1969 && CivilDateAt(-1).month == 12 &&
              CivilDateAt(-1).day == 31);
static_assert(CivilDateAt(951782400).month == 2 && CivilDateAt(951782400).day == 29);
static_assert(WeekdayOfDay(0) == 5 && WeekdayOfDay(-1) == 4 && WeekdayOfDay(3) == 1);

}  // namespace calgrid
