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
  // A zone that cannot be read is what the C library makes of it (UTC for glibc): still a month,
  // and no message. Nor does an endless file or a directory hold the program up.
  const std::string utc = RunPinned(instant, "UTC").out;
  for (const char* zone : {":/nonexistent/zone", ":/dev/zero", ":/"}) {
    const Outcome unreadable = RunPinned(instant, zone);
    EXPECT_EQ(unreadable.exitStatus, 0) << zone;
    EXPECT_EQ(unreadable.out, utc) << zone;
    EXPECT_EQ(unreadable.err, "") << zone;
  }
}

TEST(Today, NoArgumentsShowTheMonthOfTheLocalDate) {
  // Any build, the shipped static one too: the real clock, in zones given by their offset
  // alone (no zone file), from the earliest local time to the latest, and in zone files that
  // cannot be read, which the C library takes for UTC. The month is read on both sides of the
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
  };
  const ScratchDirectory scratch;
  for (const auto& c : cases) {
    std::string bytes = FixedZone(FarEast);
    c.change(bytes);
    const std::string file = scratch.Write("zone", bytes);
    for (const auto& [way, options] : BothWaysToName(file)) {
      SCOPED_TRACE(std::string(c.label) + ", " + way);
      ExpectTodayAt(std::chrono::seconds(0), options);
    }
  }
}

TEST(TodayZone, EachCLibraryFindsAndOpensTheZoneByItsOwnRules) {
  // glibc opens the zone as a file of any kind and waits for a FIFO's writer or a stream's
  // bytes for ever; musl opens it without waiting, takes only a file it can map, and looks a
  // name up only if it is at most 255 bytes and holds no '.'. The zone files are bound over
  // the system's for the run, which both C libraries look in; glibc alone looks in TZDIR.
  const std::string& library = ProgramCLibrary();
  ASSERT_TRUE(library == "glibc" || library == "musl") << library;
  const bool glibc = library == "glibc";
  const ScratchDirectory scratch;
  scratch.Write("zones/Far/East", FixedZone(FarEast));
  std::string unsound = FixedZone(FarEast);
  unsound[53] = unsound[SecondBlock + 53] = 'X';  // no NUL after its abbreviation
  scratch.Write("zones/Far/Unsound", unsound);
  const std::string fifo = scratch.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::optional<std::chrono::seconds> waits = {};
  const struct {
    const char* label;
    std::string zone;
    Input input;
    std::optional<std::chrono::seconds> glibc, musl;  // the offset shown, or none: it waits
    bool inTzdir = false;  // the zones are in TZDIR rather than the system's directory
  } cases[] = {
      {"a name", "Far/East", Input::Null, FarEast, FarEast},
      {"a name in TZDIR", "Far/East", Input::Null, FarEast, std::chrono::seconds(0), true},
      {"an unsound file in TZDIR", "Far/Unsound", Input::Null, std::chrono::seconds(0),
       std::chrono::seconds(0), true},
      {"a name with a '.'", "Far/../Far/East", Input::Null, FarEast, std::chrono::seconds(0)},
      {"a name over 255 bytes", "Far" + std::string(300, '/') + "East", Input::Null, FarEast,
       std::chrono::seconds(0)},
      {"a FIFO with no writer", ":" + fifo, Input::Null, waits, std::chrono::seconds(0)},
      {"/dev/stdin, an idle pipe", "/dev/stdin", Input::IdlePipe, waits, std::chrono::seconds(0)},
      {"/dev/stdin, the terminal", "/dev/stdin", Input::Terminal, waits, std::chrono::seconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool byName = c.zone.front() != ':' && c.zone.front() != '/' && !c.inTzdir;
    if (byName && !CanBindInOwnNamespace()) {
      if (std::getenv("CI") != nullptr) ADD_FAILURE() << "no mount namespace of the test's own";
      continue;
    }
    const Options options{
        .environment = {"TZ=" + c.zone, "TZDIR=" + (c.inTzdir ? scratch.Path() + "/zones" : "")},
        .input = c.input,
        .zoneDirectory = byName ? scratch.Path() + "/zones" : "",
        .stopIfWaitingToRead = true};
    const std::optional<std::chrono::seconds> shown = glibc ? c.glibc : c.musl;
    if (shown.has_value()) {
      ExpectTodayAt(*shown, options);
    } else {
      const Outcome o = RunWith(Calgrid({}), Stream::File, Stream::File, options);
      EXPECT_TRUE(o.stoppedWaiting) << "status " << o.exitStatus;
      EXPECT_EQ(o.out, "");
    }
  }
}

TEST(ShippedZone, AZoneFileThatCannotBeOpenedGivesTheDateInUtc) {
  // With no descriptor left beside the standard streams, neither the check nor the C library
  // can open the zone file, a sound one forty days east. A dynamic program's loader needs one
  // more for the C library, which the zone file would then get.
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs descriptors";
  if (!ProgramIsStatic()) GTEST_SKIP() << "the program's loader needs a descriptor";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(std::chrono::seconds(0), {.environment = {"TZ=:" + file}, .descriptorLimit = 3});
}

TEST(ShippedZone, AZoneFileThatMuslCannotMapGivesTheDateInUtc) {
  // musl maps the zone file whole; when the address space has no room left for it, the date
  // is in UTC. glibc reads it instead, and its dynamic program needs more room to start.
  if (ProgramCLibrary() != "musl")
    GTEST_SKIP() << "musl maps the zone file; this is " << ProgramCLibrary();
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs the room";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(FarEast, {.environment = {"TZ=:" + file}});
  ExpectTodayAt(std::chrono::seconds(0),
                {.environment = {"TZ=:" + file}, .addressSpaceLimit = 200 * 1024});
}

}  // namespace
}  // namespace calgrid::end_to_end
