// The main routine's pure steps: today's date as text, the month and year read from it, and
// the view that a choice selects.
#include "program_flow.h"

#include <gtest/gtest.h>

#include <string>

namespace calgrid {
namespace {

TEST(TodayText, IsTenCharactersZeroPadded) {
  EXPECT_EQ(TodayText({2024, 3, 5}).View(), "03-05-2024");
  EXPECT_EQ(TodayText({1999, 12, 31}).View(), "12-31-1999");
  EXPECT_EQ(TodayText({2000, 1, 1}).View(), "01-01-2000");
  EXPECT_EQ(TodayText({999, 7, 4}).View(), "07-04-0999");
}

TEST(TodayText, ResolvesToTodaysMonthAndYear) {
  // The stage itself: the month and year values, which the calendar shows only as a grid.
  const CommandFields none = SplitCommandFields("");
  const TodayTextBuffer newYear = TodayText({2000, 1, 1});
  const CalendarChoice january = ResolveMonthAndYear(none, newYear.View());
  EXPECT_EQ(january.month, 1);
  EXPECT_EQ(january.year, 2000);
  EXPECT_EQ(january.yearText, "2000");
  // December is month 12, never a year.
  EXPECT_EQ(ResolveMonthAndYear(none, TodayText({2026, 12, 21}).View()).month, 12);
}

TEST(TodayText, ALocalYearPast9999ShowsInFullInTheTitle) {
  const RunOutcome may = RunCalendarCommand("", [] { return CivilDate{12026, 5, 1}; });
  ASSERT_EQ(may.exitStatus, 0);
  const std::string_view view = may.calendar.View();
  EXPECT_EQ(view.substr(0, 22), "     May 12026      \r\n");
  // Ten thousand years are 25 cycles of 400 years, so the days lie as in May 2026.
  const RunOutcome twentySix = RunCalendarCommand("5 2026", [] { return CivilDate{}; });
  EXPECT_EQ(view.substr(22), twentySix.calendar.View().substr(22));
}

TEST(PrintCalendar, AMonthValueOf13OrMoreIsAWholeYear) {
  const struct {
    CalendarChoice choice;
    std::size_t bytes;
  } cases[] = {
      {{12, 2026, "2026"}, 8 * 22},  // the last month is still a month
      {{1, 1753, "1753"}, 8 * 22},
      {{1753, 0, ""}, 2207},
      {{3999, 0, ""}, 2207},
  };
  for (const auto& c : cases) {
    const CalendarText output = PrintCalendar(c.choice, std::to_string(c.choice.month));
    EXPECT_EQ(output.View().size(), c.bytes) << "month value " << c.choice.month;
  }
}

}  // namespace
}  // namespace calgrid
