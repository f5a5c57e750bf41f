// The year view: the worked lines, the widths of every line and the places of chosen days.
#include "year_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_check.h"

namespace calgrid {
namespace {

// The view cut at its line ends; fails the test if any line lacks its CR LF.
std::vector<std::string> YearLines(std::int32_t year, std::string_view firstField) {
  // Every caller gets strings of its own: output is destroyed on return, so views into its storage
  // must not leave this function.
  const CalendarText output = PrintYearView(year, firstField);
  bool endsCleanly = false;
  const auto views = check::SplitLines(output.View(), endsCleanly);
  // EXPECT, because the fatal ASSERT macros need a function that returns void; the lines are still
  // returned after a failure.
  EXPECT_TRUE(endsCleanly) << "bytes after the last line end";
  return {views.begin(), views.end()};
}

TEST(YearView, Lines1To13Of2012AreTheWorkedExample) {
  const std::vector<std::string> expected = {
      " ",
      " ",
      " ",
      "                                2012",
      " ",
      "         Jan                    Feb                    Mar ",
      " S  M Tu  W Th  F  S    S  M Tu  W Th  F  S    S  M Tu  W Th  F  S",
      " 1  2  3  4  5  6  7             1  2  3  4                1  2  3",
      " 8  9 10 11 12 13 14    5  6  7  8  9 10 11    4  5  6  7  8  9 10",
      "15 16 17 18 19 20 21   12 13 14 15 16 17 18   11 12 13 14 15 16 17",
      "22 23 24 25 26 27 28   19 20 21 22 23 24 25   18 19 20 21 22 23 24",
      "29 30 31               26 27 28 29            25 26 27 28 29 30 31",
      std::string(66, ' '),
  };
  const auto lines = YearLines(2012, "2012");
  // Fatal, so that the fixed indices below never run past the end. The 40 lines are 5 of heading,
  // 4 quarters of 8 (names, weekdays, six rows) and 3 of closing blanks.
  ASSERT_EQ(lines.size(), 40U);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 13), expected);
  EXPECT_EQ(lines[13], "         Apr                    May                    Jun ");
  // Rows count from 0, so row 5 is a quarter's sixth. It is blank here because April, May and June
  // 2012 each end by row 4, yet it keeps its full width.
  EXPECT_EQ(lines[20], std::string(66, ' '));               // row 5 of the second quarter
  EXPECT_EQ(lines[36].substr(46), "30 31               ");  // December 2012, row 5
}

TEST(YearView, EveryFourDigitYearHasFortyLinesOfTheFixedWidths) {
  for (std::int32_t year = 1753; year <= 3999; ++year) {
    const std::string field = std::to_string(year);
    // 7 lines of 1 byte, the title's 36, 4 name lines of 59 and 28 lines of 66 make 2127; 40 CR LF
    // pairs add 80, giving 2207.
    ASSERT_EQ(PrintYearView(year, field).View().size(), 2207U) << year;
    const auto lines = YearLines(year, field);
    ASSERT_EQ(lines.size(), 40U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t n = i + 1;  // line number as the layout counts it
      std::size_t width = 66;
      if (n <= 3 || n == 5 || n >= 38) width = 1;
      if (n == 4) width = 36;
      if (n == 6 || n == 14 || n == 22 || n == 30) width = 59;
      ASSERT_EQ(lines[i].size(), width) << year << " line " << n;
    }
    ASSERT_EQ(lines[0], " ");
    ASSERT_EQ(lines[39], " ");
  }
}

TEST(YearView, ChosenDaysStandWhereTheLayoutPutsThem) {
  const struct {
    const char* label;
    std::int32_t year;
    std::size_t line;      // 1-based
    std::size_t position;  // 1-based
    const char* text;
  } cases[] = {
      {"1753 opens on a Monday", 1753, 8, 1, "    1  2"},
      {"September 2012 fills row 5", 2012, 29, 47, "30 "},
      {"August 2015 fills row 5", 2015, 29, 24, "30 31"},
      {"3999 ends on a Friday", 3999, 36, 62, "31 "},
      {"October 3999 ends on a Sunday", 3999, 37, 1, "31                                "},
  };
  for (const auto& c : cases) {
    const auto lines = YearLines(c.year, std::to_string(c.year));
    // Months start at positions 1, 24 and 47, and each day takes 3 more: 31 December 3999, a
    // Friday, is at 47 + 5 * 3 = 62. Only as many characters as the text has are compared, so its
    // trailing blanks count.
    EXPECT_EQ(lines[c.line - 1].substr(c.position - 1, std::string_view(c.text).size()), c.text)
        << c.label;
  }
  EXPECT_EQ(YearLines(3999, "3999")[36], "31" + std::string(64, ' '));
}

TEST(YearView, FebruaryFollowsTheLeapRule) {
  // February's row 4 in the view, columns 24-43: whether 29 is there.
  const struct {
    std::int32_t year;
    bool leap;
  } cases[] = {{2000, true}, {2012, true}, {1900, false}, {2013, false}, {2100, false}};
  for (const auto& c : cases) {
    const auto lines = YearLines(c.year, std::to_string(c.year));
    // All six rows are joined, because 28 falls in row 3 or row 4 depending on the weekday of the
    // 1st. Day cells are right-aligned in two places, so no join of two rows can form a false 29.
    const std::string february = lines[7].substr(23, 20) + lines[8].substr(23, 20) +
                                 lines[9].substr(23, 20) + lines[10].substr(23, 20) +
                                 lines[11].substr(23, 20) + lines[12].substr(23, 20);
    EXPECT_EQ(february.find("29") != std::string::npos, c.leap) << c.year;
    // Without this, an empty February would pass as a common year.
    EXPECT_NE(february.find("28"), std::string::npos) << c.year;
  }
}

TEST(YearView, TitleShowsTheFieldAsTyped) {
  const auto zeros = YearLines(2012, "02012");
  // The title starts after 32 spaces whatever its length, so this line is 37 wide, not 36; the
  // lines after it must not shift.
  EXPECT_EQ(zeros[3], std::string(32, ' ') + "02012");
  const auto plain = YearLines(2012, "2012");
  EXPECT_EQ(std::vector<std::string>(zeros.begin() + 4, zeros.end()),
            std::vector<std::string>(plain.begin() + 4, plain.end()));
}

TEST(YearView, ATitleOfAnyLengthGoesOutBetweenTheBytesAroundIt) {
  const std::string plain(PrintYearView(2012, "2012").View());
  // With the year's four digits the fields are 256, 257 and 100,004 characters long.
  for (const std::size_t zeros : {std::size_t{252}, std::size_t{253}, std::size_t{100'000}}) {
    const std::string field = std::string(zeros, '0') + "2012";
    // A long field is referred to, not copied, so field has to outlive output.
    const CalendarText output = PrintYearView(2012, field);
    std::string written;
    for (const std::string_view piece : output.Pieces()) written += piece;
    std::string expected = plain;
    // The first 2012 is the title, since only blank lines come before it.
    expected.replace(expected.find("2012"), 4, field);
    // A plain comparison keeps a failure from printing both long texts.
    EXPECT_TRUE(written == expected) << zeros << " zeros";
    // The field stays where it was typed only when the view's own storage cannot take it.
    EXPECT_EQ(output.inserted.data() == field.data(), field.size() > TitleRoom) << zeros;
  }
}

TEST(YearView, FebruaryFromASundayUsesFourRows) {
  const auto lines = YearLines(2015, "2015");
  // 1 February 2015 is a Sunday, so its 28 days fill rows 0 to 3 exactly; rows 4 and 5 must be
  // blanks that hold January and March in their places.
  EXPECT_EQ(lines[11].substr(23, 20), std::string(20, ' '));
  EXPECT_EQ(lines[12].substr(23, 20), std::string(20, ' '));
  EXPECT_EQ(lines[11].substr(0, 20), "25 26 27 28 29 30 31");
  EXPECT_EQ(lines[11].substr(46, 20), "29 30 31            ");
}

}  // namespace
}  // namespace calgrid
