// The month grid and the single-month view, byte for byte.
#include "month_view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace calgrid {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

struct WorkedMonth {
  const char* label;
  std::int32_t year;
  std::int32_t month;
  std::vector<std::string> lines;
};

// How a row is named in a test's description: by its label, so that the list of tests reads the
// same in every build (the row's own bytes hold pointers).
void PrintTo(const WorkedMonth& row, std::ostream* os) {
  *os << row.label;
}

class WorkedMonthView : public testing::TestWithParam<WorkedMonth> {};

TEST_P(WorkedMonthView, PrintsTheWorkedExampleByteForByte) {
  const WorkedMonth& c = GetParam();
  const CalendarText output = PrintMonthView(c.year, c.month, std::to_string(c.year));
  EXPECT_EQ(output.View(), Lines(c.lines));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedMonthView,
    testing::Values(
        // The 1st a Tuesday, 31 days: the sixth row stays blank.
        WorkedMonth{"May2012",
                    2012,
                    5,
                    {"      May 2012      ", " S  M Tu  W Th  F  S", "       1  2  3  4  5",
                     " 6  7  8  9 10 11 12", "13 14 15 16 17 18 19", "20 21 22 23 24 25 26",
                     "27 28 29 30 31      ", "                    "}},
        // The 1st a Saturday, 30 days: all six rows, row 0 holding only the 1.
        WorkedMonth{"September2012",
                    2012,
                    9,
                    {"   September 2012   ", " S  M Tu  W Th  F  S", "                   1",
                     " 2  3  4  5  6  7  8", " 9 10 11 12 13 14 15", "16 17 18 19 20 21 22",
                     "23 24 25 26 27 28 29", "30                  "}},
        // A 28-day February from a Sunday: four rows, the last two blank.
        WorkedMonth{"February2015",
                    2015,
                    2,
                    {"   February 2015    ", " S  M Tu  W Th  F  S", " 1  2  3  4  5  6  7",
                     " 8  9 10 11 12 13 14", "15 16 17 18 19 20 21", "22 23 24 25 26 27 28",
                     "                    ", "                    "}},
        // A 31-day month from a Friday: the 31 opens row 5.
        WorkedMonth{"March2013",
                    2013,
                    3,
                    {"     March 2013     ", " S  M Tu  W Th  F  S", "                1  2",
                     " 3  4  5  6  7  8  9", "10 11 12 13 14 15 16", "17 18 19 20 21 22 23",
                     "24 25 26 27 28 29 30", "31                  "}}),
    [](const testing::TestParamInfo<WorkedMonth>& row) { return std::string(row.param.label); });

TEST(MonthTitle, CentresEveryNameLengthWithTheOddBlankOnTheRight) {
  const struct {
    std::int32_t month;
    const char* title;
  } cases[] = {
      {5, "      May 2012      "},  {6, "     June 2012      "},  {7, "     July 2012      "},
      {3, "     March 2012     "},  {4, "     April 2012     "},  {8, "    August 2012     "},
      {1, "    January 2012    "},  {10, "    October 2012    "}, {2, "   February 2012    "},
      {11, "   November 2012    "}, {12, "   December 2012    "}, {9, "   September 2012   "},
  };
  for (const auto& c : cases) {
    const auto title = MonthTitle(c.month, "2012");
    EXPECT_EQ(std::string(title.data(), title.size()), c.title) << "month " << c.month;
  }
}

TEST(MonthTitle, ShowsALocalYearPastFourDigitsInFull) {
  const struct {
    std::int32_t month;
    const char* yearText;
    const char* title;
  } cases[] = {
      {5, "12026", "     May 12026      "},
      {9, "10000", "  September 10000   "},
      {9, "2147483647", "September 2147483647"},  // the largest 32-bit year fills the line
      {0, "2012", "        2012        "},        // no month: the year alone, centred
  };
  for (const auto& c : cases) {
    const auto title = MonthTitle(c.month, c.yearText);
    EXPECT_EQ(std::string(title.data(), title.size()), c.title) << c.yearText;
  }
}

TEST(MonthGrid, RowsAreSlicesThatKeepUnitsUnderTheirWeekday) {
  // January 2012 begins on a Sunday: day 10 then has its tens digit at row position 1.
  const MonthGrid january = BuildMonthGrid(2012, 1);
  EXPECT_EQ(GridRow(january, 1), " 8  9 10 11 12 13 14");
  // March 2013 begins on a Friday: day 9, a Saturday, ends row 1 at position 20, and the blank
  // written after it falls on grid position 43, which belongs to no row.
  const MonthGrid march = BuildMonthGrid(2013, 3);
  EXPECT_EQ(GridRow(march, 1), " 3  4  5  6  7  8  9");
  EXPECT_EQ(march.text[42], ' ');
}

TEST(OverwriteText, NeverLengthensTheTextNorWritesPastItsEnd) {
  const struct {
    const char* label;
    std::size_t start;
    std::size_t count;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"whole replacement", 2, 3, "ab", ".ab.."},      {"count shortens", 2, 1, "abc", ".a..."},
      {"end shortens", 4, 5, "abcdef", "...ab"},       {"last position", 5, 1, "z", "....z"},
      {"start before the text", 0, 3, "abc", "....."}, {"start past the end", 6, 3, "abc", "....."},
  };
  for (const auto& c : cases) {
    std::string text = ".....";
    OverwriteText(text, c.start, c.count, c.replacement);
    EXPECT_EQ(text, c.expected) << c.label;
  }
}

TEST(MonthGrid, NoSuchMonthGivesABlankGrid) {
  const MonthGrid grid = BuildMonthGrid(2012, 0);
  EXPECT_EQ(std::string(grid.text.data(), grid.text.size()), std::string(126, ' '));
}

}  // namespace
}  // namespace calgrid
