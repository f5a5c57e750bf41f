// Month lengths, weekdays and the civil date of a count of seconds, checked against the
// standard library's civil calendar.
#include "calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace calgrid {
namespace {

namespace chr = std::chrono;

TEST(CalendarArithmetic, EveryMonthFrom1753To3999AgreesWithStdChrono) {
  for (std::int32_t year = 1753; year <= 3999; ++year) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      const chr::year_month ym{chr::year{year}, chr::month{static_cast<unsigned>(month)}};
      const auto lastDay = static_cast<std::int32_t>(static_cast<unsigned>(
          chr::year_month_day_last{ym.year(), chr::month_day_last{ym.month()}}.day()));
      // chrono numbers weekdays from Sunday = 0.
      const auto firstWeekday =
          static_cast<std::int32_t>(chr::weekday{chr::sys_days{ym / 1}}.c_encoding() + 1);
      ASSERT_EQ(DaysInMonth(year, month), lastDay) << year << '-' << month;
      ASSERT_EQ(DayOfWeek(year, month, 1), firstWeekday) << year << '-' << month;
      ASSERT_EQ(
          DayOfWeek(year, month, lastDay),
          static_cast<std::int32_t>(chr::weekday{chr::sys_days{ym / lastDay}}.c_encoding() + 1))
          << year << '-' << month << '-' << lastDay;
    }
  }
}

TEST(CalendarArithmetic, NoMonthOutsideOneToTwelveHasDays) {
  EXPECT_EQ(DaysInMonth(2012, 0), 0);
  EXPECT_EQ(DaysInMonth(2012, 13), 0);
}

TEST(CalendarArithmetic, EveryDayOfTwentyThousandYearsAgreesWithStdChrono) {
  // Years -9999 to 9999, the proleptic calendar before year 1 as well.
  const auto first = chr::sys_days{chr::year{-9999} / 1 / 1}.time_since_epoch().count();
  const auto last = chr::sys_days{chr::year{9999} / 12 / 31}.time_since_epoch().count();
  for (std::int64_t days = first; days <= last; ++days) {
    const chr::year_month_day expected{chr::sys_days{chr::days{days}}};
    const std::int32_t year{static_cast<int>(expected.year())};
    const auto month = static_cast<std::int32_t>(static_cast<unsigned>(expected.month()));
    const auto day = static_cast<std::int32_t>(static_cast<unsigned>(expected.day()));
    // The first and last second of the day both fall on it.
    for (const std::int64_t second : {days * 86400, days * 86400 + 86399}) {
      const CivilDate date = CivilDateAt(second);
      ASSERT_TRUE(date.year == year && date.month == month && date.day == day)
          << second << ": " << date.year << '-' << date.month << '-' << date.day << ", expected "
          << year << '-' << month << '-' << day;
    }
    ASSERT_EQ(DaysFromCivil(year, month, day), days);
    ASSERT_EQ(
        WeekdayOfDay(days),
        static_cast<std::int32_t>(chr::weekday{chr::sys_days{chr::days{days}}}.c_encoding() + 1))
        << days;
  }
}

TEST(CalendarArithmetic, TheDateOfTheFirstAndLastSecondsOf64Bits) {
  // 2^63 - 1 seconds is 4 December of the year 292,277,026,596, 15:30:07 UTC, and -2^63 is
  // 27 January of the year -292,277,022,657, 08:29:52: no step overflows on the way.
  const WideCivilDate latest = CivilFromDays(FloorDivide(INT64_MAX, SecondsPerDay));
  EXPECT_TRUE(latest.year == 292277026596 && latest.month == 12 && latest.day == 4);
  const WideCivilDate earliest = CivilFromDays(FloorDivide(INT64_MIN, SecondsPerDay));
  EXPECT_TRUE(earliest.year == -292277022657 && earliest.month == 1 && earliest.day == 27);
}

}  // namespace
}  // namespace calgrid
