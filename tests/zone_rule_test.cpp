// TZ rules at hand-worked instants: each form of a change's day (Mm.w.d with a first and a
// last week, Jn and n about February 29), times of day at the extremes that move a change
// into the year before or after, daylight time all year, both hemispheres, names in angle
// brackets, and texts that are not rules. Instants are made with <chrono>'s civil calendar.
#include "zone_rule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/instants.h"

namespace calgrid {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(ZoneRule, GivesTheOffsetOfTheTimeInForceAtEachInstant) {
  constexpr std::int32_t Hour = 3600;
  const struct {
    const char* rule;
    std::int64_t at;
    std::optional<std::int32_t> offset;
  } cases[] = {
      {"UTC0", At(2026y / 1 / 1), 0},
      {"EST5", At(2026y / 7 / 1), -5 * Hour},
      {"<+0530>-5:30", At(2026y / 7 / 1), 5 * Hour + 1800},
      {"IST-5:30", At(2026y / 7 / 1), 5 * Hour + 1800},
      {"<-03>3", At(2026y / 7 / 1), -3 * Hour},
      {"<+14>-14", At(2026y / 7 / 1), 14 * Hour},
      {"<+1245>-12:45", At(2026y / 7 / 1), 12 * Hour + 2700},
      {"XXX+4:05:06", At(2026y / 7 / 1), -(4 * Hour + 306)},
      {"XXX24", At(2026y / 7 / 1), -24 * Hour},
      {"XXX-24:59:59", At(2026y / 7 / 1), 24 * Hour + 3599},
      // New York, 2025: EDT from Sunday 9 March 02:00 EST (07:00 UTC) to Sunday 2 November
      // 02:00 EDT (06:00 UTC): the second Sunday of a month that starts on a Saturday, the
      // first of one that does too.
      {"EST5EDT,M3.2.0,M11.1.0", At(2025y / 3 / 9, 7h) - 1, -5 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2025y / 3 / 9, 7h), -4 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2025y / 11 / 2, 6h) - 1, -4 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2025y / 11 / 2, 6h), -5 * Hour},
      // Without changes, the same ones; without a daylight offset, an hour ahead.
      {"EST5EDT", At(2025y / 3 / 9, 7h) - 1, -5 * Hour},
      {"EST5EDT", At(2025y / 3 / 9, 7h), -4 * Hour},
      {"EST5EDT", At(2025y / 11 / 2, 6h), -5 * Hour},
      // Central Europe, 2026: the last Sunday of March (29th) 01:00 UTC, of October (25th)
      // 01:00 UTC; 2025: March 30th, a month whose fifth Sunday is its last.
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026y / 3 / 29, 1h) - 1, 1 * Hour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026y / 3 / 29, 1h), 2 * Hour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026y / 10 / 25, 1h) - 1, 2 * Hour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026y / 10 / 25, 1h), 1 * Hour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2025y / 3 / 30, 1h) - 1, 1 * Hour},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2025y / 3 / 30, 1h), 2 * Hour},
      // A fifth Sunday of February exists in 2032 alone of these years (the 29th).
      {"XXX0YYY,M2.5.0,M12.1.0", At(2032y / 2 / 29, 2h) - 1, 0},
      {"XXX0YYY,M2.5.0,M12.1.0", At(2032y / 2 / 29, 2h), Hour},
      {"XXX0YYY,M2.5.0,M12.1.0", At(2026y / 2 / 22, 2h), Hour},
      {"XXX0YYY,M2.5.0,M12.1.0", At(2026y / 2 / 22, 2h) - 1, 0},
      // Sydney, 2025: AEDT until Sunday 6 April 03:00 AEDT (16:00 UTC on the 5th), again from
      // Sunday 5 October 02:00 AEST (16:00 UTC on the 4th): daylight time over the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 1 / 15), 11 * Hour},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 4 / 5, 16h) - 1, 11 * Hour},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 4 / 5, 16h), 10 * Hour},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 10 / 4, 16h) - 1, 10 * Hour},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 10 / 4, 16h), 11 * Hour},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2025y / 12 / 31, 23h), 11 * Hour},
      // In a leap year a month from March on starts a weekday later than in a common year:
      // 2024's second Sunday of March is the 10th (07:00 UTC), its first of November the 3rd.
      {"EST5EDT,M3.2.0,M11.1.0", At(2024y / 3 / 10, 7h) - 1, -5 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2024y / 3 / 10, 7h), -4 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2024y / 11 / 3, 6h) - 1, -4 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(2024y / 11 / 3, 6h), -5 * Hour},
      // Jn never counts February 29, so J60 is March 1; n counts it, so 59 is February 29 in a
      // leap year and March 1 in another.
      {"XXX0YYY,J60,J300", At(2024y / 3 / 1, 2h) - 1, 0},
      {"XXX0YYY,J60,J300", At(2024y / 3 / 1, 2h), Hour},
      {"XXX0YYY,J60,J300", At(2023y / 3 / 1, 2h), Hour},
      {"XXX0YYY,J59,J300", At(2024y / 2 / 28, 2h), Hour},  // February 28, a leap year or not
      {"XXX0YYY,59,300", At(2024y / 2 / 29, 2h) - 1, 0},
      {"XXX0YYY,59,300", At(2024y / 2 / 29, 2h), Hour},
      {"XXX0YYY,59,300", At(2023y / 3 / 1, 2h) - 1, 0},
      {"XXX0YYY,59,300", At(2023y / 3 / 1, 2h), Hour},
      {"XXX0YYY,J365,J10", At(2025y / 12 / 31, 2h), Hour},
      {"XXX0YYY,0,J10", At(2026y / 1 / 1, 2h), Hour},
      // A change's time of day at the extremes moves it into the year before or the week after.
      {"XXX0YYY,J1/-2,M11.1.0", At(2025y / 12 / 31, 22h) - 1, 0},
      {"XXX0YYY,J1/-2,M11.1.0", At(2025y / 12 / 31, 22h), Hour},
      {"XXX0YYY,J1/167,J300", At(2026y / 1 / 7, 23h) - 1, 0},
      {"XXX0YYY,J1/167,J300", At(2026y / 1 / 7, 23h), Hour},
      {"XXX0YYY,J10/-167,J300", At(2026y / 1 / 3, 1h) - 1, 0},
      {"XXX0YYY,J10/-167,J300", At(2026y / 1 / 3, 1h), Hour},
      {"XXX0YYY,M3.2.0/+3:30:15,J300", At(2026y / 3 / 8, 3h + 30min + 15s), Hour},
      {"XXX0YYY,M3.2.0/+3:30:15,J300", At(2026y / 3 / 8, 3h + 30min + 14s), 0},
      // Daylight time all year: from January 1 00:00 to December 31 at 24:00 plus the saving.
      {"EST5EDT4,0/0,J365/25", At(2026y / 1 / 1), -4 * Hour},
      {"EST5EDT4,0/0,J365/25", At(2026y / 1 / 1, 5h), -4 * Hour},
      {"EST5EDT4,0/0,J365/25", At(2026y / 7 / 1), -4 * Hour},
      {"EST5EDT4,0/0,J365/25", At(2026y / 12 / 31, 23h + 59min + 59s), -4 * Hour},
      {"EST5EDT4,0/0,J365/25", At(2027y / 1 / 1, 4h + 59min + 59s), -4 * Hour},
      // glibc reckons a span by the UTC year alone, and so shows standard time there from
      // 00:00 to 05:00 UTC each January 1; the RFC's daylight time all year holds.
      {"EST5EDT4,0/0,J365/25", At(2026y / 1 / 1, 2h), -4 * Hour},
      // In a common year day 365 is the next January 1: a span of more than a year, which
      // holds all year as well (the year before's span reaches past this one's start).
      {"XXX3YYY,0/0,365/25", At(2026y / 2 / 1, 2h), -2 * Hour},
      {"XXX3YYY,0/0,365/25", At(2026y / 1 / 2, 2h), -2 * Hour},
      {"XXX3YYY,0/0,365/25", At(2025y / 1 / 1, 3h), -2 * Hour},
      // A daylight offset of its own, the changes at 02:00 and 03:00 standard and daylight.
      {"NZST-12NZDT-13,M9.5.0,M4.1.0/3", At(2026y / 1 / 1), 13 * Hour},
      {"NZST-12NZDT-13,M9.5.0,M4.1.0/3", At(2026y / 7 / 1), 12 * Hour},
      // Far from today the rule still holds, and far past any year a clock reads it gives one.
      {"EST5EDT,M3.2.0,M11.1.0", At(year{32767} / 7 / 1), -4 * Hour},
      {"EST5EDT,M3.2.0,M11.1.0", At(year{-32767} / 1 / 1), -5 * Hour},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoneRuleOffset(c.rule, c.at), c.offset) << c.rule << " at " << c.at;
  }
}

TEST(ZoneRule, ATextThatIsNotARuleHasNoOffset) {
  const char* const cases[] = {
      "",
      "EST",                            // no offset
      "ES5",                            // a name of two letters
      "<+5>-5",                         // two characters between the brackets
      "<+05-5",                         // no closing bracket
      "<+0 5>-5",                       // a blank between the brackets
      "E1T5",                           // a digit in a name outside brackets
      "EST25",                          // hours past 24
      "EST5:60",                        // minutes past 59
      "EST5:30:60",                     // seconds past 59
      "EST5:",                          // a colon and no minutes
      "EST+",                           // a sign and no hours
      "EST99999999999999999999",        // no overflow into a small number
      "EST5 ",                          // something left over
      "EST5\n",                         //
      "EST5EDT,",                       // a comma and no changes
      "EST5EDT,M3.2.0",                 // a start and no end
      "EST5EDT,M3.2.0,",                //
      "EST5EDT,M3.2.0,M11.1.0,",        // a third change
      "EST5EDT,M3.2.0,M11.1.0 ",        //
      "EST5EDT,M0.2.0,M11.1.0",         // month 0
      "EST5EDT,M13.2.0,M11.1.0",        // month 13
      "EST5EDT,M99999999.1.0,M11.1.0",  // a month far out of range
      "EST5EDT,M3.0.0,M11.1.0",         // week 0
      "EST5EDT,M3.6.0,M11.1.0",         // week 6
      "EST5EDT,M3.2.7,M11.1.0",         // weekday 7
      "EST5EDT,M3.2,M11.1.0",           // no weekday
      "EST5EDT,J0,J300",                // Jn starts at 1
      "EST5EDT,J366,J300",              // and ends at 365
      "EST5EDT,366,300",                // n ends at 365
      "EST5EDT,M3.2.0/168,M11.1.0",     // a time of day past 167 hours
      "EST5EDT,M3.2.0/-168,M11.1.0",    //
      "EST5EDT,M3.2.0/2:60,M11.1.0",    //
      "EST5EDT,M3.2.0/,M11.1.0",        // a slash and no time
      "EST5EDT25",                      // a daylight offset past 24 hours
      "EST5ED",                         // a daylight name of two letters
      ":Europe/London",                 // a file's name, not a rule
      "Europe/London",                  //
  };
  for (const char* rule : cases) {
    EXPECT_EQ(ZoneRuleOffset(rule, 0), std::nullopt) << '"' << rule << '"';
    EXPECT_FALSE(IsZoneRule(rule)) << '"' << rule << '"';
  }
  // A NUL inside the text is a character like any other, and no rule has one.
  EXPECT_EQ(ZoneRuleOffset(std::string_view("EST5\0", 5), 0), std::nullopt);
}

}  // namespace
}  // namespace calgrid
