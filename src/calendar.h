// Gregorian calendar arithmetic: the length of a month and the weekday of a date.
// Valid for every year from 1 on. The program shows the years 1753 to 3999 and today's;
// DayOfWeek reckons January and February with the year before, so January 1753 computes with
// 1752. The Gregorian leap rule applies to every year, with no change-over from the Julian
// calendar.
// Example: DayOfWeek(2012, 5, 1) == Weekday 3 (Tuesday); DaysInMonth(2000, 2) == 29.
#pragma once

#include <array>
#include <cstdint>

namespace calgrid {

// Months run 1 (January) to 12 (December); weekdays 1 (Sunday) to 7 (Saturday).
inline constexpr std::int32_t MonthsPerYear = 12;
inline constexpr std::int32_t DaysPerWeek = 7;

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
  return t % DaysPerWeek + 1;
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

}  // namespace calgrid
