// Every calendar the program can print, read back and checked against std::chrono.
#include <gtest/gtest.h>

#include "month_view.h"
#include "support/view_check.h"
#include "year_view.h"

namespace calgrid {
namespace {

TEST(ReadBack, EveryMonthFrom1753To3999) {
  for (std::int32_t year = 1753; year <= 3999; ++year) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      const CalendarText output = PrintMonthView(year, month, std::to_string(year));
      ASSERT_EQ(check::CheckMonthView(output.View(), year, month), "");
    }
  }
}

TEST(ReadBack, EveryYearFrom1753To3999) {
  for (std::int32_t year = 1753; year <= 3999; ++year) {
    const CalendarText output = PrintYearView(year, std::to_string(year));
    ASSERT_EQ(check::CheckYearView(output.View(), year, std::to_string(year)), "");
  }
}

TEST(ReadBack, TheCheckerCatchesAMisplacedDay) {
  const CalendarText output = PrintMonthView(2012, 5, "2012");
  std::string shifted(output.View());
  // Swap " 6" and " 7": both still day numbers, each now under the wrong weekday.
  const std::size_t at = shifted.find(" 6  7");
  shifted.replace(at, 5, " 7  6");
  EXPECT_NE(check::CheckMonthView(shifted, 2012, 5), "");
  std::string trimmed(output.View());
  trimmed.erase(trimmed.find("31      \r\n") + 2, 6);  // row 4's trailing blanks
  EXPECT_NE(check::CheckMonthView(trimmed, 2012, 5), "");
}

}  // namespace
}  // namespace calgrid
