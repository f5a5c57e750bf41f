// What a command tail must come to, decided a second time without the program's argument code,
// so that the fuzzers can tell a wrong decision from a merely consistent one. The fields are cut
// at blank, comma and semicolon; a number is a run of digits compared as text, leading zeros
// stripped, then by length, then digit by digit; the checks run in their fixed order.
// Example: "05 02012" -> status 0, May 2012, title "May 2012"; "13 1752" -> status 2, "1752".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace calgrid::fuzz {

struct ReferenceDecision {
  std::string_view first;     // field 1, exactly as typed
  std::string_view second;    // field 2, exactly as typed; empty when there is none
  int exitStatus = 0;         // 0 for a calendar, else the number of the rejected field
  std::string_view rejected;  // the field named after "Bad number - "
  std::int32_t month = 0;     // accepted only: 1..12, or the year shown whole
  std::int32_t year = 0;      // accepted only: the year of a single month, 0 with a whole year
  std::string titleText;      // accepted only: "May 2012", or the year field as typed
};

struct ReferenceToday {
  std::int32_t month;
  std::int32_t year;
};

namespace reference {

// Field n (from 0) of the tail; a field past the last delimiter is empty.
constexpr std::string_view Field(std::string_view tail, std::size_t n) noexcept {
  std::size_t start = 0;
  for (std::size_t k = 0; k < n; ++k) {
    while (start < tail.size() && tail[start] != ' ' && tail[start] != ',' && tail[start] != ';') {
      ++start;
    }
    if (start == tail.size()) return {};
    ++start;  // past the delimiter
  }
  std::size_t end = start;
  while (end < tail.size() && tail[end] != ' ' && tail[end] != ',' && tail[end] != ';') ++end;
  return tail.substr(start, end - start);
}

constexpr bool AllDigits(std::string_view text) noexcept {
  constexpr std::string_view Digits = "0123456789";
  for (const char c : text) {
    if (Digits.find(c) == std::string_view::npos) return false;
  }
  return true;
}

constexpr std::string_view WithoutLeadingZeros(std::string_view digits) noexcept {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Two digit strings with no leading zeros: the longer is larger, else the first digit that
// differs decides. No conversion, so no length can overflow.
constexpr int Compare(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// low and high are written without leading zeros.
constexpr bool Within(std::string_view digits, std::string_view low,
                      std::string_view high) noexcept {
  const std::string_view value = WithoutLeadingZeros(digits);
  return Compare(value, low) >= 0 && Compare(value, high) <= 0;
}

// Only for a digit string already known to lie within a range of at most four digits.
constexpr std::int32_t SmallValue(std::string_view digits) noexcept {
  std::int32_t value = 0;
  for (const char c : WithoutLeadingZeros(digits)) value = value * 10 + (c - '0');
  return value;
}

inline constexpr std::string_view FirstYear = "1753";
inline constexpr std::string_view LastYear = "3999";

inline constexpr std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

inline std::string MonthTitle(std::int32_t month, std::int32_t year) {
  return std::string(MonthNames.at(static_cast<std::size_t>(month - 1))) + " " +
         std::to_string(year);
}

}  // namespace reference

inline ReferenceDecision DecideReference(std::string_view tail, ReferenceToday today) {
  using namespace reference;
  ReferenceDecision d;
  d.first = Field(tail, 0);
  d.second = Field(tail, 1);
  const auto reject = [&](int field) {
    d.exitStatus = field;
    d.rejected = field == 1 ? d.first : d.second;
    return d;
  };
  // The order of the rules: a non-digit in field 1; then a non-digit or a year out of range in
  // field 2; then field 1 against the range its form gives it. An empty field is not tested,
  // but an empty month before a year is refused, since no month would be shown.
  if (!AllDigits(d.first)) return reject(1);
  if (!d.second.empty() && (!AllDigits(d.second) || !Within(d.second, FirstYear, LastYear))) {
    return reject(2);
  }
  if (d.first.empty() && d.second.empty()) {
    d.month = today.month;
    d.year = today.year;
    d.titleText = MonthTitle(d.month, d.year);
    return d;
  }
  if (d.first.empty()) return reject(1);
  if (d.second.empty()) {
    if (!Within(d.first, FirstYear, LastYear)) return reject(1);
    d.month = SmallValue(d.first);
    d.titleText = std::string(d.first);
    return d;
  }
  if (!Within(d.first, "1", "12")) return reject(1);
  d.month = SmallValue(d.first);
  d.year = SmallValue(d.second);
  d.titleText = MonthTitle(d.month, d.year);
  return d;
}

}  // namespace calgrid::fuzz
