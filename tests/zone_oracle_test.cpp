// The zone reader against an oracle that is not ours: glibc's localtime_r (TZ set, then tzset),
// read through tm_gmtoff and the civil date it gives. The instants are found from glibc alone:
// every change of tm_gmtoff or tm_isdst in 2026 and 2040 (2040 lies past the last transition
// that tzdata writes out, so there the file's rule line decides), and every month end, each
// at -1 h, -1 s, 0, +1 s and +1 h. Then the same for a table of TZ strings, and the built
// program's month under faketime for a sample of zones.
//
// Every regular TZif file under the zone directory is read, right/ among them; symbolic links
// (posix/ on Debian is one per region, and the old names such as US/Eastern) name files that
// are read under their own names already. A right/ file counts leap seconds in its times:
// tm_gmtoff is still the offset of its types, which is what is compared, but glibc moves the
// clock by the leap seconds besides, so the civil date is compared for the others alone.
//
//   CALGRID_ORACLE_ZONES   blank-separated names under the zone directory: only those (the
//                          share that runs under an emulator)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calendar.h"
#include "zone_file.h"
#include "zone_rule.h"

namespace calgrid {
namespace {

const std::filesystem::path ZoneDirectory = "/usr/share/zoneinfo";
constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 86400;
constexpr int Years[] = {2026, 2040};

// Days from 1970-01-01 to a proleptic Gregorian date, worked out here rather than taken from
// the code under test.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void UseZone(const std::string& tz) {
  setenv("TZ", tz.c_str(), 1);
  tzset();
}

// glibc's reading of an instant in the zone that UseZone set.
std::tm GlibcAt(std::int64_t unixSeconds) {
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  EXPECT_NE(localtime_r(&t, &local), nullptr) << unixSeconds;
  return local;
}

bool SameState(const std::tm& a, const std::tm& b) {
  return a.tm_gmtoff == b.tm_gmtoff && a.tm_isdst == b.tm_isdst;
}

// The instants to compare at, in the zone that UseZone set: around every change that glibc
// shows in the years asked for, and around every local month end of them.
std::vector<std::int64_t> InstantsToCompare() {
  std::set<std::int64_t> anchors;
  // Three-hour steps, then halving to the first second of the new state: no zone changes
  // twice within three hours.
  constexpr std::int64_t step = 3 * Hour;
  for (const int year : Years) {
    const std::int64_t from = DaysFromCivil(year, 1, 1) * Day - 2 * Day;
    const std::int64_t to = DaysFromCivil(year + 1, 1, 1) * Day + 2 * Day;
    std::tm before = GlibcAt(from);
    for (std::int64_t t = from; t < to; t += step) {
      const std::tm after = GlibcAt(t + step);
      if (!SameState(before, after)) {
        std::int64_t low = t, high = t + step;  // low in the old state, high in the new one
        while (high - low > 1) {
          const std::int64_t middle = low + (high - low) / 2;
          (SameState(GlibcAt(middle), before) ? low : high) = middle;
        }
        anchors.insert(high);
      }
      before = after;
    }
    // The first second of each month in local time, for each month of the year and the
    // January after it: midnight UTC less the offset on either side of it.
    for (int month = 1; month <= 13; ++month) {
      const std::int64_t midnight =
          DaysFromCivil(month == 13 ? year + 1 : year, month == 13 ? 1 : month, 1) * Day;
      for (const std::int64_t near : {midnight - Day, midnight, midnight + Day}) {
        anchors.insert(midnight - GlibcAt(near).tm_gmtoff);
      }
    }
  }
  std::vector<std::int64_t> instants;
  for (const std::int64_t anchor : anchors) {
    for (const std::int64_t delta :
         {-Hour, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, Hour}) {
      instants.push_back(anchor + delta);
    }
  }
  return instants;
}

// An instant as seconds and as UTC, worked out here: glibc's gmtime_r would move it by the leap
// seconds of a right/ zone in TZ.
std::string Shown(std::int64_t unixSeconds) {
  const std::int64_t days = (unixSeconds >= 0 ? unixSeconds : unixSeconds - (Day - 1)) / Day;
  const std::int64_t second = unixSeconds - days * Day;
  // The date of a day count, the inverse of DaysFromCivil.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t m = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * m + 2) / 5 + 1;
  const std::int64_t month = m < 10 ? m + 3 : m - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%lld (%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC)",
                static_cast<long long>(unixSeconds), static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(second / Hour), static_cast<long long>(second / 60 % 60),
                static_cast<long long>(second % 60));
  return text;
}

// Holds one reading of ours against glibc's at each instant of the zone that UseZone set;
// true if every one agreed. At most a few failures are shown for one zone.
template <typename Reading>
bool AgreesWithGlibc(const std::string& label, Reading ours, bool compareDates) {
  int shown = 0;
  for (const std::int64_t t : InstantsToCompare()) {
    const std::tm glibc = GlibcAt(t);
    const std::optional<std::int32_t> offset = ours(t);
    bool agrees = offset && *offset == glibc.tm_gmtoff;
    if (agrees && compareDates) {
      const CivilDate date = CivilDateAt(t + *offset);
      agrees = date.year == glibc.tm_year + 1900 && date.month == glibc.tm_mon + 1 &&
               date.day == glibc.tm_mday;
    }
    if (!agrees && shown++ < 4) {
      std::ostringstream ourText;
      if (offset) {
        const CivilDate date = CivilDateAt(t + *offset);
        ourText << *offset << " (" << date.year << '-' << date.month << '-' << date.day << ')';
      } else {
        ourText << "none";
      }
      ADD_FAILURE() << label << " at " << Shown(t) << ": ours " << ourText.str() << ", glibc's "
                    << glibc.tm_gmtoff << " (" << glibc.tm_year + 1900 << '-' << glibc.tm_mon + 1
                    << '-' << glibc.tm_mday << ", isdst " << glibc.tm_isdst << ')';
    }
  }
  return shown == 0;
}

std::vector<std::string> ZoneFilesToRead() {
  std::vector<std::string> names;
  if (const char* only = std::getenv("CALGRID_ORACLE_ZONES")) {
    std::istringstream words(only);
    for (std::string name; words >> name;) names.push_back(name);
    return names;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZoneDirectory)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    char magic[4] = {};
    if (file.read(magic, sizeof magic) && std::string(magic, 4) == "TZif") {
      names.push_back(entry.path().lexically_relative(ZoneDirectory).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<unsigned char> Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ZoneOracle, EveryZoneFileGivesGlibcsOffsetAndDate) {
  const std::vector<std::string> names = ZoneFilesToRead();
  // tzdata has some 600 zones; fewer means the directory was not read as meant.
  if (!std::getenv("CALGRID_ORACLE_ZONES")) {
    EXPECT_GT(names.size(), 500U);
  }
  std::vector<std::string> disagreeing;
  for (const std::string& name : names) {
    const std::filesystem::path path = ZoneDirectory / name;
    const std::vector<unsigned char> image = Contents(path);
    ASSERT_FALSE(image.empty()) << path;
    // By its path, so that glibc reads this very file. (GCC 12 takes ":" + a string for an
    // overlap of memcpy's, so the text is built by appending.)
    std::string tz = ":";
    tz += path.string();
    UseZone(tz);
    const bool leapSeconds = name.rfind("right/", 0) == 0;
    if (!AgreesWithGlibc(
            name, [&](std::int64_t t) { return ZoneFileOffset(image, t); }, !leapSeconds)) {
      disagreeing.push_back(name);
    }
  }
  EXPECT_TRUE(disagreeing.empty())
      << disagreeing.size() << " of " << names.size() << " zones disagree with glibc";
}

// TZ strings that glibc reads as the RFC does: compared with it at every instant.
TEST(ZoneOracle, TzStringsGiveGlibcsOffsetAndDate) {
  const char* rules[] = {
      "EST5EDT,M3.2.0,M11.1.0",                // the M form, US rules
      "GMT0BST,M3.5.0/1,M10.5.0",              // the last week, a time
      "AEST-10AEDT,M10.1.0,M4.1.0/3",          // southern: DST across the new year
      "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",  // quoted names, a half-hour DST
      "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",      // negative times
      "IST-1GMT0,M10.5.0,M3.5.0/1",            // DST below standard (negative DST)
      "EST5EDT,M3.2.0/167,M11.1.0/-167",       // the /time extremes
      "<-01>1<+00>,M3.5.0/-167,M10.5.0/167",   // and the other way round
      "XXX3YYY,J60/2,J300/2",                  // the J form, which skips 29 February
      "XXX3YYY,59/2,300/2",                    // plain days, which count it
      "<+0530>-5:30",                          // no DST part, quoted
      "JST-9",                                 // no DST part
      "<-0245>2:45",                           // minutes west
      "UTC0",
      "<+14>-14",                                               // the far east
      "<-12>12",                                                // the far west
      "XXX-1:02:03YYY-2:03:04,M3.5.0/1:02:03,M10.5.0/2:03:04",  // seconds everywhere
      "EST+5EDT,M3.2.0/2,M11.1.0/2",                            // an explicit sign
      "<A-B>-2<C+D>-3,M3.5.0,M10.5.0",                          // signs inside quoted names
  };
  for (const char* rule : rules) {
    UseZone(rule);
    AgreesWithGlibc(
        rule, [&](std::int64_t t) { return ZoneRuleOffset(rule, t); }, true);
  }
}

// Daylight time all year, written as the RFC has it: from the first day at 00:00 to the last at
// 24:00 plus the saving. glibc reckons the rules in the year of the UTC date, so west of UTC,
// from the UTC new year until the local one, it takes the next year's start, still hours
// ahead, and shows standard time; the RFC holds, daylight time at every instant. Elsewhere
// glibc agrees, and so is held to that.
TEST(ZoneOracle, DaylightTimeAllYearHoldsWhereGlibcReckonsTheUtcYear) {
  const struct {
    const char* rule;
    std::int32_t daylight;
  } cases[] = {
      {"XXX3YYY,0/0,365/25", -2 * 3600},    // plain days at their ends
      {"XXX3YYY,J1/0,J365/25", -2 * 3600},  // J days at their ends
      {"EST5EDT4,0/0,J365/25", -4 * 3600},  // the RFC's own example
      {"<-01>1<+00>,0/0,J365/25", 0},
  };
  for (const auto& c : cases) {
    UseZone(c.rule);
    int glibcDeparts = 0;
    for (const std::int64_t t : InstantsToCompare()) {
      EXPECT_EQ(ZoneRuleOffset(c.rule, t), c.daylight) << c.rule << " at " << Shown(t);
      glibcDeparts += GlibcAt(t).tm_gmtoff != c.daylight ? 1 : 0;
    }
    for (const int year : Years) {
      // The hour after the UTC new year, which is the old year's last hours here.
      for (std::int64_t t = DaysFromCivil(year, 1, 1) * Day;
           t < DaysFromCivil(year, 1, 1) * Day + Hour; t += 60) {
        EXPECT_EQ(ZoneRuleOffset(c.rule, t), c.daylight) << c.rule << " at " << Shown(t);
      }
    }
    // Where glibc's departure shows, which keeps this a departure and not a restatement.
    EXPECT_GT(glibcDeparts, 0) << c.rule;
  }
}

// Where glibc departs from RFC 8536 (and POSIX, which it extends), the RFC holds: glibc clamps
// or takes its default rules for what it cannot read, and ignores what follows a rule. Each
// of these is not sound, so the program shows the UTC date; glibc's own reading is noted.
TEST(ZoneOracle, TzStringsThatGlibcAcceptsAndTheRfcDoesNot) {
  const struct {
    const char* rule;
    const char* glibc;
  } cases[] = {
      {"EST5EDT,M3.2.0", "takes a default for the missing end"},
      {"EST5EDT,M3.2.0,M11.1.0x", "ignores what follows the rule"},
      {"EST5EDT,M3.2.0,M11.1.0 ", "ignores what follows the rule"},
      {"EST25", "clamps the hours to 24"},
      {"EST5:60", "clamps the minutes to 59"},
      {"EST5EDT,M3.2.0/2:60,M11.1.0", "clamps the minutes of a time"},
      {"EST5EDT,M3.2.0/168,M11.1.0", "takes a time past 167 hours"},
      {"EST5EDT,M11.1.0,M3.2.0/-168", "takes a time before -167 hours"},
      {"EST5EDT,M13.2.0,M11.1.0", "takes a 13th month"},
      {"EST5EDT,M0.2.0,M11.1.0", "takes a month 0"},
      {"EST5EDT,M3.6.0,M11.1.0", "takes a 6th week"},
      {"EST5EDT,M3.0.0,M11.1.0", "takes a week 0"},
      {"EST5EDT,M3.2.7,M11.1.0", "takes a weekday 7"},
      {"EST5EDT,J0,J300", "takes a J day 0"},
      {"EST5EDT,J366,J300", "takes a J day 366"},
      {"EST5EDT,366,300", "takes a plain day 366"},
      {"EST5EDT,", "takes the default rules for a rule it cannot read"},
      {"EST5EDT,M3.2.0,", "takes the default rules for a rule it cannot read"},
      {"EST5EDT,Mx.2.0,M11.1.0", "takes the default rules for a rule it cannot read"},
      {"EST5EDT,M3,M11.1.0", "takes the default rules for a rule it cannot read"},
  };
  for (const auto& c : cases) {
    for (const int year : Years) {
      const std::int64_t midsummer = DaysFromCivil(year, 7, 1) * Day;
      const std::int64_t midwinter = DaysFromCivil(year, 1, 1) * Day;
      for (const std::int64_t t : {midwinter, midsummer}) {
        EXPECT_EQ(ZoneRuleOffset(c.rule, t), std::nullopt)
            << c.rule << " at " << Shown(t) << " (glibc " << c.glibc << ")";
      }
    }
  }
}

// Malformed strings that glibc reads as UTC too: ours gives none, which shows the UTC date.
TEST(ZoneOracle, MalformedTzStringsAreUtcForBoth) {
  const char* rules[] = {
      "ES5",   // a name of two letters
      "<A>5",  // a quoted name of one
      "<AB>5",
      "<EST5",  // a quote that does not close
      "EST",    // no offset: glibc looks for a file of that name first
      "5EST",   // no name
  };
  for (const char* rule : rules) {
    for (const int year : Years) {
      const std::int64_t t = DaysFromCivil(year, 7, 1) * Day;
      EXPECT_EQ(ZoneRuleOffset(rule, t), std::nullopt) << rule;
      if (std::string(rule) == "EST") continue;  // a file of tzdata, for glibc
      UseZone(rule);
      EXPECT_EQ(GlibcAt(t).tm_gmtoff, 0) << rule << ": glibc's reading";
    }
  }
}

#if defined(CALGRID_PROGRAM) && defined(FAKETIME_PROGRAM)
// The built program's month under faketime against glibc's at the same instant: TZ naming a
// zone, naming its file by path, and a TZ string, around local month ends of both years.
TEST(ZoneOracle, TheProgramShowsGlibcsMonthUnderAPinnedClock) {
  static const char* const MonthNames[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
  const char* zones[] = {"Europe/London",          "America/New_York",
                         "Australia/Lord_Howe",    "Pacific/Chatham",
                         "Asia/Kolkata",           "America/St_Johns",
                         "Pacific/Kiritimati",     "Pacific/Pago_Pago",
                         "Africa/Casablanca",      ":/usr/share/zoneinfo/Europe/Dublin",
                         "EST5EDT,M3.2.0,M11.1.0", "<+0530>-5:30"};
  for (const char* zone : zones) {
    UseZone(zone);
    for (const int year : Years) {
      for (int month = 2; month <= 13; month += 3) {
        const std::int64_t midnight =
            DaysFromCivil(month == 13 ? year + 1 : year, month == 13 ? 1 : month, 1) * Day;
        const std::int64_t first = midnight - GlibcAt(midnight).tm_gmtoff;
        for (const std::int64_t t : {first - 1, first}) {
          const std::tm glibc = GlibcAt(t);
          const std::string expected =
              std::string(MonthNames[glibc.tm_mon]) + " " + std::to_string(glibc.tm_year + 1900);
          // faketime's "@" clock starts at the second it is given and runs on from the
          // wrapper's start, so a second before midnight can be midnight by the time the
          // program reads it; a time without "@" stands still, read in the program's TZ.
          char frozen[32];
          std::strftime(frozen, sizeof frozen, "%Y-%m-%d %H:%M:%S", &glibc);
          std::tm back = glibc;
          back.tm_isdst = -1;
          ASSERT_EQ(std::mktime(&back), t) << zone << ": " << frozen << " names another instant";
          // A sanitized program is told not to insist on coming first, since faketime's
          // preload does.
          const std::string command = std::string("ASAN_OPTIONS=verify_asan_link_order=0 TZ='") +
                                      zone + "' " + FAKETIME_PROGRAM + " -f '" + frozen + "' " +
                                      CALGRID_PROGRAM;
          std::FILE* run = popen(command.c_str(), "r");
          ASSERT_NE(run, nullptr);
          char line[64] = {};
          const bool read = std::fgets(line, sizeof line, run) != nullptr;
          while (std::fgetc(run) != EOF) {
          }
          EXPECT_EQ(pclose(run), 0) << command;
          std::string heading = read ? line : "";
          heading.erase(0, heading.find_first_not_of(' '));
          heading.erase(heading.find_last_not_of(" \r\n") + 1);
          EXPECT_EQ(heading, expected) << zone << " at " << Shown(t);
        }
      }
    }
  }
}
#endif

}  // namespace
}  // namespace calgrid
