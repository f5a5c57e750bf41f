// Today's month, without arguments: at pinned instants under faketime, by the real clock in
// zones given by their offset, and from zone files of every kind, named by TZ or bound over the
// system's in a mount namespace of the child's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace calgrid::end_to_end {
namespace {

// The program under faketime at a pinned instant, in the given time zone. A sanitized build
// is told not to insist on coming first, since faketime's preload does. faketime reaches only
// a dynamically linked program run natively, so the cases that need it form the suites whose
// names begin with Pinned, which a run against any other program leaves out.
Outcome RunPinned(const char* instant, const char* timeZone,
                  const std::vector<std::string>& args = {}) {
  std::vector<std::string> command = Calgrid(args);
  command.insert(command.begin(), {FAKETIME_PROGRAM, instant});
  return RunWith(command, Stream::File, Stream::File,
                 {{std::string("TZ=") + timeZone, "ASAN_OPTIONS=verify_asan_link_order=0"}});
}

// The month and year of the local date at a fixed offset from UTC, as arguments, from the
// standard library's civil calendar rather than the C library's time zone code that the
// program goes through.
std::vector<std::string> LocalMonth(std::chrono::minutes offset) {
  const std::chrono::year_month_day date{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() + offset)};
  return {std::to_string(static_cast<unsigned>(date.month())),
          std::to_string(static_cast<int>(date.year()))};
}

// A directory of the test's own under TMPDIR, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string name = TemporaryDirectory() + "/calgrid-zone-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string Path() const { return path_.string(); }
  // Writes bytes to the file of that name in it, making its directories; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A zone file whose one type lies offset seconds east of UTC, with an empty rule line. Both
// blocks hold the same, so a reader of either kind takes it. Without transitions each block
// is 54 bytes (the header, then the type at 44 and its abbreviation "FAR" at 50); transitions,
// all to that type and all after 2038, make a file larger than a page.
std::string FixedZone(std::chrono::seconds offset, std::uint32_t transitions = 0) {
  std::string file;
  for (const std::size_t timeBytes : {4U, 8U}) {
    std::string block = "TZif2" + std::string(15, '\0');
    for (const std::uint32_t count : {0U, 0U, 0U, transitions, 1U, 4U}) {
      block.append(4, '\0');
      Put32(block, block.size() - 4, count);
    }
    for (std::uint32_t i = 0; i < transitions; ++i) {
      block.append(timeBytes, '\0');
      const std::uint32_t time = timeBytes == 4 ? 0x7fffffffU - transitions + i : i;
      Put32(block, block.size() - 4, time);
      if (timeBytes == 8) block[block.size() - 6] = 1;  // 2^40 seconds on
    }
    block.append(transitions, '\0');
    block.append(6, '\0');
    Put32(block, block.size() - 6, static_cast<std::uint32_t>(offset.count()));
    block.append("FAR", 4);
    file += block;
  }
  return file + "\n\n";
}

constexpr std::size_t SecondBlock = 54;

// Forty days apart from UTC, a local date is never in UTC's month, whatever the day.
constexpr std::chrono::seconds FarEast = std::chrono::days(40);
constexpr std::chrono::seconds FarWest = -std::chrono::days(40);

// Runs the program with no arguments and checks that it shows the month of the local date at
// offset from UTC, as the standard library's calendar has it on both sides of the run.
void ExpectTodayAt(std::chrono::seconds offset, const Options& options) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(offset);
  const std::vector<std::string> before = LocalMonth(minutes);
  const Outcome today = RunWith(Calgrid({}), Stream::File, Stream::File, options);
  const std::vector<std::string> after = LocalMonth(minutes);
  const std::string monthBefore = RunWith(Calgrid(before), Stream::File, Stream::File).out;
  const std::string monthAfter =
      after == before ? monthBefore : RunWith(Calgrid(after), Stream::File, Stream::File).out;
  EXPECT_EQ(today.exitStatus, 0);
  EXPECT_FALSE(today.stoppedWaiting) << "it waited to read the zone";
  EXPECT_EQ(today.err, "");
  EXPECT_TRUE(today.out == monthBefore || today.out == monthAfter)
      << today.out << "is not\n"
      << monthBefore << "(the month at " << offset.count() << " s from UTC)";
}

// The zone as TZ names it, and the same file as /etc/localtime with TZ unset, in a mount
// namespace of the program's own. CI runs as root and so has both; elsewhere a user who may
// not make a namespace has the first alone.
std::vector<std::pair<std::string, Options>> BothWaysToName(const std::string& file) {
  std::vector<std::pair<std::string, Options>> ways = {{"as TZ", {.environment = {"TZ=:" + file}}}};
  if (CanBindInOwnNamespace()) {
    ways.push_back({"as /etc/localtime", {.unset = {"TZ"}, .localtime = file}});
  } else if (std::getenv("CI") != nullptr) {
    ADD_FAILURE() << "no mount namespace of the test's own to bind /etc/localtime in";
  }
  return ways;
}

TEST(PinnedToday, NoArgumentsShowTheMonthOfThePinnedLocalDate) {
  const struct {
    const char* instant;
    std::vector<std::string> sameAs;
  } cases[] = {
      {"2024-03-05 12:00:00 UTC", {"3", "2024"}},
      {"2000-01-01 00:30:00 UTC", {"1", "2000"}},
      {"2026-12-21 23:00:00 UTC", {"12", "2026"}},  // December: a month, never a year
  };
  for (const auto& c : cases) {
    const Outcome given = RunWith(Calgrid(c.sameAs), Stream::File, Stream::File);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{","}}) {
      const Outcome today = RunPinned(c.instant, "UTC", args);
      EXPECT_EQ(today.exitStatus, 0) << c.instant;
      EXPECT_EQ(today.out, given.out) << c.instant;
      EXPECT_EQ(today.err, "") << c.instant;
      EXPECT_EQ(today.out.size(), 8U * 22U) << c.instant;
    }
  }
}

TEST(PinnedToday, TheDateIsLocal) {
  // 23:30 on 31 January in UTC is already 1 February east of it.
  const char* instant = "2024-01-31 23:30:00 UTC";
  EXPECT_EQ(RunPinned(instant, "JST-9").out.substr(0, 20), "   February 2024    ");
  EXPECT_EQ(RunPinned(instant, "UTC").out.substr(0, 20), "    January 2024    ");
  // A zone that cannot be read is UTC: still a month, and no message. Nor does an endless file
  // or a directory hold the program up.
  const std::string utc = RunPinned(instant, "UTC").out;
  for (const char* zone : {":/nonexistent/zone", ":/dev/zero", ":/"}) {
    const Outcome unreadable = RunPinned(instant, zone);
    EXPECT_EQ(unreadable.exitStatus, 0) << zone;
    EXPECT_EQ(unreadable.out, utc) << zone;
    EXPECT_EQ(unreadable.err, "") << zone;
  }
}

TEST(PinnedToday, AFileThatAnswersIsNeverTakenForARule) {
  // At 23:30 UTC on 31 January the rule JST-9 is already in February. A file of that name,
  // sound, is read instead of the rule; one that is not sound gives UTC, never the rule; what
  // is not a regular file does not answer.
  // Only a zone directory of the test's own can hold such a name. Without a namespace to bind
  // one in (a build as a user, as the distributions' package builds run) there is nothing to
  // run, as for the other bound cases; CI, as root, always has one.
  if (!CanBindInOwnNamespace()) {
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << "no mount namespace of the test's own";
    return;
  }
  const ScratchDirectory scratch;
  std::string unsound = FixedZone(std::chrono::seconds(0));
  unsound.back() = 'X';  // no newline to end the rule line
  scratch.Write("unsound/JST-9", unsound);
  scratch.Write("sound/JST-9", FixedZone(FarWest));
  std::filesystem::create_directories(scratch.Path() + "/directory/JST-9");
  const auto run = [&](const char* zones) {
    std::vector<std::string> command = Calgrid({});
    command.insert(command.begin(), {FAKETIME_PROGRAM, "2024-01-31 23:30:00 UTC"});
    return RunWith(command, Stream::File, Stream::File,
                   {.environment = {"TZ=JST-9", "ASAN_OPTIONS=verify_asan_link_order=0"},
                    .zoneDirectory = scratch.Path() + "/" + zones})
        .out.substr(0, 20);
  };
  EXPECT_EQ(run("unsound"), "    January 2024    ");
  EXPECT_EQ(run("sound"), "   December 2023    ");
  // A directory of that name is no file: the rule.
  EXPECT_EQ(run("directory"), "   February 2024    ");
}

TEST(Today, NoArgumentsShowTheMonthOfTheLocalDate) {
  // Any build, the shipped static one too: the real clock, in zones given by their offset
  // alone (no zone file), from the earliest local time to the latest, and in zone files that
  // cannot be read, which are UTC. The month is read on both sides of the
  // run, so one that turns during it is still an answer.
  using namespace std::chrono_literals;
  const struct {
    const char* zone;
    std::chrono::minutes offset;
  } cases[] = {{"UTC0", 0min},       {"<+14>-14", 14h},
               {"<-12>12", -12h},    {"<+0530>-5:30", 5h + 30min},
               {":/dev/zero", 0min},  // endless, and no zone file
               {":/", 0min}};         // a directory
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<std::string> before = LocalMonth(c.offset);
    std::vector<Outcome> runs;
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{","}}) {
      runs.push_back(
          RunWith(Calgrid(args), Stream::File, Stream::File, {{std::string("TZ=") + c.zone}}));
    }
    const std::vector<std::string> after = LocalMonth(c.offset);
    const std::string monthBefore = RunWith(Calgrid(before), Stream::File, Stream::File).out;
    const std::string monthAfter =
        after == before ? monthBefore : RunWith(Calgrid(after), Stream::File, Stream::File).out;
    for (const Outcome& today : runs) {
      EXPECT_EQ(today.exitStatus, 0);
      EXPECT_EQ(today.err, "");
      EXPECT_TRUE(today.out == monthBefore || today.out == monthAfter)
          << today.out << "is neither\n"
          << monthBefore << "nor\n"
          << monthAfter;
    }
  }
}

TEST(TodayZone, AZoneFileIsReadForTheLocalDate) {
  // The oracle for the cases below: a sound file is taken, east and west, so that a date in
  // UTC there means the file was refused.
  const ScratchDirectory scratch;
  const struct {
    const char* label;
    std::chrono::seconds offset;
    std::uint32_t transitions;
  } zones[] = {{"east", FarEast, 0}, {"west", FarWest, 0}, {"east, 14 KiB", FarEast, 1000}};
  for (const auto& [label, offset, transitions] : zones) {
    const std::string file = scratch.Write(label, FixedZone(offset, transitions));
    for (const auto& [way, options] : BothWaysToName(file)) {
      SCOPED_TRACE(std::string(label) + ", " + way);
      ExpectTodayAt(offset, options);
    }
  }
  // After the last transition, or with none, the rule line: twelve hours west, where the one
  // type says forty days east.
  std::string ruled = FixedZone(FarEast);
  ruled.replace(ruled.size() - 1, 1, "<-12>12\n");
  const std::string file = scratch.Write("ruled", ruled);
  for (const auto& [way, options] : BothWaysToName(file)) {
    SCOPED_TRACE("the rule line, " + way);
    ExpectTodayAt(-std::chrono::hours(12), options);
  }
}

TEST(TodayZone, AZoneFileThatDoesNotHoldWhatItsHeadersClaimGivesTheDateInUtc) {
  // Each is the sound file forty days east with one claim made false; a C library that
  // trusted it would read past its end (the static musl program died of the first).
  std::string reported =
      "TZif2" + std::string(15, '\0') + std::string(24, '\0') + std::string(8, '\0');
  for (const auto& [at, count] : {std::pair{32, 0xffffffU}, std::pair{36, 1U}, std::pair{40, 4U}}) {
    Put32(reported, static_cast<std::size_t>(at), count);
  }
  const struct {
    const char* label;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"the file of the report", [&](std::string& f) { f = reported; }},
      {"counts past the end in the first header", [](std::string& f) { Put32(f, 32, 0xffffff); }},
      {"counts past the end in the second header",
       [](std::string& f) { Put32(f, SecondBlock + 32, 0xffffff); }},
      {"cut just after the first header", [](std::string& f) { f.resize(44); }},
      {"cut just after the second header", [](std::string& f) { f.resize(SecondBlock + 44); }},
      {"an abbreviation that starts past its table",
       [](std::string& f) { f[SecondBlock + 49] = 100; }},
      {"an abbreviation without its NUL",
       [](std::string& f) {
         f[53] = 'X';
         f[SecondBlock + 53] = 'X';
       }},
      {"a rule line that never starts", [](std::string& f) { f[f.size() - 2] = 'X'; }},
      {"no rule line", [](std::string& f) { f.resize(f.size() - 2); }},
      {"a rule line cut short", [](std::string& f) { f.replace(f.size() - 1, 1, "FAR-9"); }},
      {"a byte after the rule line", [](std::string& f) { f += 'X'; }},
      {"a newline after the rule line", [](std::string& f) { f += '\n'; }},
      {"a rule line with a month out of range",
       [](std::string& f) { f.replace(f.size() - 1, 1, "FAR-9FAS,M99999999.1.0,M10.1.0\n"); }},
      {"version 1 named by a NUL, with the later blocks after it",
       [](std::string& f) { f[4] = f[SecondBlock + 4] = '\0'; }},
      {"a UT indicator of 2",
       [](std::string& f) {
         f.insert(f.size() - 2, 1, '\2');
         Put32(f, SecondBlock + 20, 1);
       }},
  };
  // Every count of either header one more than its table holds: the UT and standard
  // indicators', the leap seconds', the transitions', the types', the abbreviations'.
  const char* const countNames[] = {"UT indicators", "standard indicators",
                                    "leap seconds",  "transitions",
                                    "types",         "abbreviation bytes"};
  std::vector<std::pair<std::string, std::string>> miscounted;
  for (const std::size_t header : {std::size_t{0}, SecondBlock}) {
    for (std::size_t count = 0; count < 6; ++count) {
      std::string bytes = FixedZone(FarEast);
      const std::size_t at = header + 20 + 4 * count;
      Put32(bytes, at, static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]) + 1));
      miscounted.emplace_back(std::string(header == 0 ? "first" : "second") + " header: one " +
                                  countNames[count] + " more",
                              bytes);
    }
  }
  for (const auto& c : cases) {
    std::string bytes = FixedZone(FarEast);
    c.change(bytes);
    miscounted.emplace_back(c.label, bytes);
  }
  // The counts are read alike however the file is named: TZ names those files alone, which
  // keeps the run short under memcheck.
  const std::size_t countCases = miscounted.size() - std::size(cases);
  const ScratchDirectory scratch;
  for (std::size_t i = 0; i < miscounted.size(); ++i) {
    const auto& [label, bytes] = miscounted[i];
    const std::string file = scratch.Write("zone", bytes);
    for (const auto& [way, options] : BothWaysToName(file)) {
      if (i < countCases && way != "as TZ") continue;
      SCOPED_TRACE(label + ", " + way);
      ExpectTodayAt(std::chrono::seconds(0), options);
    }
  }
}

TEST(TodayZone, TheZoneIsFoundByOneRuleSetOnEveryCLibrary) {
  // The same on glibc and musl, and on every CPU: TZ unset is /etc/localtime, empty is UTC
  // (as both C libraries read it, though /etc/localtime is bound to a far zone); ':' is
  // dropped; a path is a file; a name is a file under the system's zone directory (never
  // TZDIR), unless a part of it is ".." or it is longer than a file name may be; a file opens
  // only if it is a regular one, without waiting; a TZ rule counts only where no file answers,
  // and a file that answers but is not sound gives UTC. The zone files are bound over the
  // system's for the run.
  using std::chrono::seconds;
  const ScratchDirectory scratch;
  const std::string east = scratch.Write("zones/Far/East", FixedZone(FarEast));
  scratch.Write("zones/Far/East.v2", FixedZone(FarEast));
  scratch.Write("zones/XXX0", FixedZone(FarEast));  // a name that is also a rule, of UTC
  std::string unsound = FixedZone(FarEast);
  unsound[53] = unsound[SecondBlock + 53] = 'X';  // no NUL after its abbreviation
  scratch.Write("zones/Far/Unsound", unsound);
  scratch.Write("zones/UTC0", unsound);  // a name that is also a rule, but an unsound file
  scratch.Write("tzdir/Far/West", FixedZone(FarWest));
  const std::string fifo = scratch.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string zones = scratch.Path() + "/zones";
  const struct {
    const char* label;
    std::optional<std::string> zone;  // none: TZ unset
    seconds shown;
    Input input = Input::Null;
    bool bind = true;  // the zones over the system's directory, or East over /etc/localtime
  } cases[] = {
      {"TZ unset", std::nullopt, FarEast},
      {"TZ empty", "", seconds(0)},
      {"TZ a colon alone", ":", seconds(0)},
      {"a name", "Far/East", FarEast},
      {"a name after a colon", ":Far/East", FarEast},
      {"a name with a '.'", "Far/East.v2", FarEast},
      {"a name with a '..' part", "Far/../Far/East", seconds(0)},
      {"a name of 256 bytes", "Far" + std::string(249, '/') + "East", seconds(0)},
      {"a name of 255 bytes", "Far" + std::string(248, '/') + "East", FarEast},
      {"a name found in TZDIR alone", "Far/West", seconds(0)},
      {"a directory", "Far", seconds(0)},
      {"a name that is a file and a rule", "XXX0", FarEast},
      {"an unsound file whose name is a rule", "UTC0", seconds(0)},
      {"an unsound file", "Far/Unsound", seconds(0)},
      {"a path", east, FarEast},
      {"a path after a colon", ":" + east, FarEast},
      {"a path to nothing", ":/nonexistent/Far/East", seconds(0)},
      {"a FIFO with no writer", ":" + fifo, seconds(0)},
      {"/dev/stdin, an idle pipe", "/dev/stdin", seconds(0), Input::IdlePipe},
      {"/dev/stdin, the terminal", "/dev/stdin", seconds(0), Input::Terminal},
      {"a rule where no file answers", "<-12>12", -std::chrono::hours(12), Input::Null, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.bind && !CanBindInOwnNamespace()) {
      if (std::getenv("CI") != nullptr) ADD_FAILURE() << "no mount namespace of the test's own";
      continue;
    }
    Options options{.environment = {"TZDIR=" + scratch.Path() + "/tzdir"},
                    .input = c.input,
                    .stopIfWaitingToRead = true};
    if (c.zone.has_value()) {
      options.environment.push_back("TZ=" + *c.zone);
    } else {
      options.unset = {"TZ"};
    }
    // /etc/localtime is often a link into the zone directory, which a bind over the directory
    // would hide: the cases that read it leave the directory as it is.
    if (c.bind && (!c.zone.has_value() || c.zone->empty())) {
      options.localtime = east;
    } else if (c.bind) {
      options.zoneDirectory = zones;
    }
    ExpectTodayAt(c.shown, options);
  }
}

TEST(TodayZone, AZoneFileLargerThanTheProgramReadsGivesTheDateInUtc) {
  // 24 KiB is the most read; tzdata's largest is under 6 KiB. A transition takes 14 bytes
  // across the two blocks, which with none take 110.
  const ScratchDirectory scratch;
  const std::string largest = scratch.Write("largest", FixedZone(FarEast, 1747));
  const std::string larger = scratch.Write("larger", FixedZone(FarEast, 1748));
  ASSERT_LE(std::filesystem::file_size(largest), 24576U);
  ASSERT_GT(std::filesystem::file_size(larger), 24576U);
  ExpectTodayAt(FarEast, {.environment = {"TZ=:" + largest}});
  ExpectTodayAt(std::chrono::seconds(0), {.environment = {"TZ=:" + larger}});
}

TEST(ShippedZone, AZoneFileThatCannotBeOpenedGivesTheDateInUtc) {
  // With no descriptor left beside the standard streams, the program cannot open the zone
  // file, a sound one forty days east. A dynamic program's loader needs one
  // more for the C library, which the zone file would then get.
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs descriptors";
  if (!ProgramIsStatic()) GTEST_SKIP() << "the program's loader needs a descriptor";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(std::chrono::seconds(0), {.environment = {"TZ=:" + file}, .descriptorLimit = 3});
}

TEST(ShippedZone, AZoneFileIsReadIntoTheProgramsOwnMemory) {
  // The zone file goes into storage the program has from its start: with no room left in the
  // address space for a mapping, the static program still reads the zone. A dynamic program's
  // loader needs more room to start.
  if (!ProgramIsStatic()) GTEST_SKIP() << "a dynamic program needs more room to start";
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs the room";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(FarEast, {.environment = {"TZ=:" + file}, .addressSpaceLimit = 200 * 1024});
}

}  // namespace
}  // namespace calgrid::end_to_end
