// Month lengths and weekdays, checked against the standard library's civil calendar.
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

}  // namespace
}  // namespace calgrid
