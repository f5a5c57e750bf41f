// Reading a rendered view back: its lines, the days in each week row and their weekdays,
// against std::chrono.
#include "view_check.h"

#include <array>
#include <chrono>

namespace calgrid::check {
namespace {

namespace chr = std::chrono;

// Twenty characters: seven two-character cells with one blank between them, so column c starts at
// 3 * c, as in the week rows.
constexpr std::string_view Header = " S  M Tu  W Th  F  S";
constexpr std::array<std::string_view, 12> Names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string Where(std::int32_t year, std::int32_t month) {
  return std::to_string(year) + "-" + std::to_string(month) + ": ";
}

}  // namespace

// The pieces are views into output, so they hold only while its text lives. Empty output gives no
// lines and still counts as a clean end, which leaves the callers' line counts to refuse it.
std::vector<std::string_view> SplitLines(std::string_view output, bool& endsCleanly) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.push_back(output.substr(start, end - start));
  }
  endsCleanly = start == output.size();
  return lines;
}

// Walks the cells in reading order with one running day number, so a missing, repeated or swapped
// day shows up at the first cell that departs from the sequence.
std::string CheckWeekRows(const std::vector<std::string_view>& rows, std::int32_t year,
                          std::int32_t month) {
  const chr::year_month ym{chr::year{year}, chr::month{static_cast<unsigned>(month)}};
  const unsigned days = static_cast<unsigned>((ym / chr::last).day());
  if (rows.size() != 6) return Where(year, month) + "not six week rows";
  unsigned expected = 1;  // the next day number to be read
  int firstRow = -1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string_view row = rows[r];
    // Checked before any cell is indexed: the last cell is read at 18 and 19.
    if (row.size() != 20) return Where(year, month) + "a week row not 20 wide";
    for (unsigned column = 0; column < 7; ++column) {
      if (column > 0 && row[3 * column - 1] != ' ') return Where(year, month) + "no gap";
      const char tens = row[3 * column];
      const char units = row[3 * column + 1];
      if (tens == ' ' && units == ' ') {
        // Blanks may stand only before the 1st or after the last day. In May 2012, a Tuesday start
        // leaves columns 0 and 1 blank while expected is 1, and the tail is blank once expected is
        // 32.
        if (expected > 1 && expected <= days) return Where(year, month) + "a gap inside";
        continue;
      }
      // Single digits are padded with a blank, so "05" is refused. " 0" gets through here but
      // fails as out of order.
      if (units < '0' || units > '9' || (tens != ' ' && (tens < '1' || tens > '9'))) {
        return Where(year, month) + "not a day number";
      }
      const unsigned day = (tens == ' ' ? 0U : static_cast<unsigned>(tens - '0') * 10U) +
                           static_cast<unsigned>(units - '0');
      if (day != expected)
        return Where(year, month) + "day " + std::to_string(day) + " out of order";
      const chr::weekday weekday{chr::sys_days{ym / chr::day{day}}};
      // c_encoding counts from Sunday as 0, which matches the heading's first column.
      if (weekday.c_encoding() != column) {
        return Where(year, month) + "day " + std::to_string(day) + " under the wrong weekday";
      }
      if (day == 1) firstRow = static_cast<int>(r);
      // The sequence check lets no other day come before the 1st, so firstRow is already set when
      // the first number gets here.
      if (firstRow != 0) return Where(year, month) + "the 1st not in the first row";
      ++expected;
    }
  }
  // Catches both a month cut short and one that runs on: a 31 in a 30-day month follows in
  // sequence, but leaves expected at 32 instead of 31. Six blank rows leave it at 1.
  if (expected != days + 1) return Where(year, month) + "wrong number of days";
  return {};
}

std::string CheckMonthView(std::string_view output, std::int32_t year, std::int32_t month) {
  bool clean = false;
  const auto lines = SplitLines(output, clean);
  if (!clean || lines.size() != 8) return Where(year, month) + "not eight whole lines";
  const std::string titleText = std::string(Names.at(static_cast<std::size_t>(month - 1))) + " " +
                                std::to_string(year).substr(0, 4);
  // An odd blank goes to the right: "June 2012" has 9 characters, so 5 blanks lead and 6 trail.
  const std::size_t leading = (20 - titleText.size()) / 2;
  const std::string title =
      std::string(leading, ' ') + titleText + std::string(20 - leading - titleText.size(), ' ');
  if (lines[0] != title) return Where(year, month) + "title \"" + std::string(lines[0]) + "\"";
  if (lines[1] != Header) return Where(year, month) + "weekday heading";
  return CheckWeekRows({lines.begin() + 2, lines.end()}, year, month);
}

std::string CheckYearView(std::string_view output, std::int32_t year, std::string_view title) {
  bool clean = false;
  const auto lines = SplitLines(output, clean);
  const std::string where = std::to_string(year) + ": ";
  // Five lines above, four quarters of eight, and three below. The count also keeps every fixed
  // index that follows in range.
  if (!clean || lines.size() != 40) return where + "not forty whole lines";
  for (const std::size_t spacer : {0U, 1U, 2U, 4U, 37U, 38U, 39U}) {
    if (lines[spacer] != " ") return where + "line " + std::to_string(spacer + 1) + " not a blank";
  }
  if (lines[3] != std::string(32, ' ') + std::string(title)) return where + "year title";
  const std::string header =
      std::string(Header) + "   " + std::string(Header) + "   " + std::string(Header);
  for (std::int32_t quarter = 0; quarter < 4; ++quarter) {
    const std::size_t top = 5 + 8 * static_cast<std::size_t>(quarter);
    std::string abbreviations(59, ' ');
    for (std::size_t column = 0; column < 3; ++column) {
      // The names land at 9, 32 and 55, and one blank remains after the third.
      abbreviations.replace(9 + 23 * column, 3,
                            Names.at(static_cast<std::size_t>(quarter) * 3 + column).substr(0, 3));
    }
    if (lines[top] != abbreviations) return where + "quarter title " + std::to_string(quarter + 1);
    if (lines[top + 1] != header) return where + "quarter heading";
    for (std::size_t row = top + 2; row < top + 8; ++row) {
      // Three months of 20 and two gaps of 3, so the cuts at 0, 23 and 46 below each yield a full
      // 20 characters.
      if (lines[row].size() != 66) return where + "a quarter row not 66 wide";
      if (lines[row].substr(20, 3) != "   " || lines[row].substr(43, 3) != "   ") {
        return where + "no gap between months";
      }
    }
    for (std::int32_t column = 0; column < 3; ++column) {
      std::vector<std::string_view> rows;
      for (std::size_t row = top + 2; row < top + 8; ++row) {
        rows.push_back(lines[row].substr(23 * static_cast<std::size_t>(column), 20));
      }
      const std::string fault = CheckWeekRows(rows, year, quarter * 3 + column + 1);
      if (!fault.empty()) return fault;
    }
  }
  return {};
}

}  // namespace calgrid::check
