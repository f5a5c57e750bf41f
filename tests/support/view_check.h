// Reads a rendered calendar back and checks it against the standard library's civil calendar:
// every day under its own weekday, in its own week row, no day missing or extra, and every
// line of the width the layout gives it. Shared by the exhaustive test and the fuzzer.
// Each check returns an empty text when the view is right, else what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calgrid::check {

// The view cut at its CR LF line ends; a missing final line end leaves the last piece out and
// is reported by the checks below as a wrong line count.
std::vector<std::string_view> SplitLines(std::string_view output, bool& endsCleanly);

// Six week rows of 20 characters, as they stand in either view.
std::string CheckWeekRows(const std::vector<std::string_view>& rows, std::int32_t year,
                          std::int32_t month);

std::string CheckMonthView(std::string_view output, std::int32_t year, std::int32_t month);

std::string CheckYearView(std::string_view output, std::int32_t year, std::string_view title);

}  // namespace calgrid::check
