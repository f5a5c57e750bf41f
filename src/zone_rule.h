// A zone's rule as a TZ string: a standard time's name and offset, and optionally a daylight
// time's, with the days and times of day it starts and ends. POSIX's form with RFC 8536's
// extensions: hours of a change's time from -167 to 167, names in angle brackets (<+0530>),
// and daylight time all year from a start on January 1 at 00:00 and an end on December 31 at
// 24:00 plus the daylight saving. Offsets are written west of UTC (EST5) and given east of it,
// as local time = UTC + offset. Pure: the text in, a number out.
// Example: ZoneRuleOffset("EST5EDT,M3.2.0,M11.1.0", 1751328000) == -14400 (2025-07-01, EDT)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace calgrid {

// The UTC offset in seconds east at unixSeconds under the rule; nullopt for a text that is not
// one. A name is three or more letters, or three or more letters, digits, '+' and '-' between
// '<' and '>'; an offset [+-]hh[:mm[:ss]] with hh up to 24 and mm, ss up to 59; a change
// Jn (1..365, February 29 never counted), n (0..365, counted) or Mm.w.d (month, week 1..5 of
// which 5 is the last, weekday 0 Sunday..6), then /[+-]hh[:mm[:ss]] (-167..167 hours, 02:00
// if left out). A daylight time without changes keeps the United States' ones, M3.2.0,M11.1.0,
// as glibc does where its default rules are New York's; its offset left out is one hour ahead.
std::optional<std::int32_t> ZoneRuleOffset(std::string_view rule, std::int64_t unixSeconds);

// Whether the text is a rule ZoneRuleOffset reads, without reckoning an offset.
bool IsZoneRule(std::string_view rule);

// A rule read once and reckoned at many instants, or at one after a check (a zone file's rule
// line): ZoneRuleOffset(text, t) == ZoneRuleOffsetAt(*ReadZoneRule(text), t).
enum class ChangeDay { Julian, Zero, MonthWeek };  // Jn, n, Mm.w.d
struct ZoneRuleChange {
  ChangeDay form;
  std::int32_t number;   // Jn's or n's day; Mm.w.d's month
  std::int32_t week;     // Mm.w.d: 1..5
  std::int32_t weekday;  // Mm.w.d: 0 (Sunday)..6
  std::int32_t seconds;  // the local time of day of the change, -167 h..167 h
};
struct ZoneRule {
  std::int32_t standardOffset;  // seconds east
  bool daylight;
  std::int32_t daylightOffset;
  ZoneRuleChange start;  // given in standard time
  ZoneRuleChange end;    // given in daylight time
};
std::optional<ZoneRule> ReadZoneRule(std::string_view rule);
std::int32_t ZoneRuleOffsetAt(const ZoneRule& rule, std::int64_t unixSeconds);

}  // namespace calgrid
