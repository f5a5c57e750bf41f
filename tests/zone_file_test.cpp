// Zone files, crafted and the system's own. A crafted file is built from its tables, so that
// each count can be made to disagree with its table and each field to hold a value the format
// forbids; the offsets it gives are hand-worked from those tables. Every zone file that the
// system's zone compiler wrote reads, and gives known offsets in a few zones.
#include "zone_file.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/instants.h"

namespace calgrid {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The bytes alone, in storage of exactly their size, so that a read past them is one that
// AddressSanitizer sees.
std::optional<std::int32_t> OffsetIn(const std::string& image, std::int64_t at) {
  const std::vector<unsigned char> bytes(image.begin(), image.end());
  return ZoneFileOffset(bytes, at);
}

void PutBigEndian(std::string& image, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    image[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

void AppendBigEndian(std::string& image, std::uint64_t value, std::size_t width) {
  image.append(width, '\0');
  PutBigEndian(image, image.size() - width, value, width);
}

struct LocalTimeType {
  std::int32_t offset;
  unsigned char daylight;
  unsigned char abbreviation;  // where its name starts in the abbreviations
};

// One header's tables; the counts are those of the tables unless set.
struct Tables {
  std::vector<std::int64_t> times;
  std::vector<unsigned char> indices;
  std::vector<LocalTimeType> types;
  std::string abbreviations;
  std::vector<std::int64_t> leaps;  // each a time and a correction of 1
  std::string standardIndicators;
  std::string utIndicators;
};

std::string Header(char version, const Tables& t) {
  std::string header = std::string("TZif") + version + std::string(15, '\0');
  for (const std::size_t count :
       {t.utIndicators.size(), t.standardIndicators.size(), t.leaps.size(), t.times.size(),
        t.types.size(), t.abbreviations.size()}) {
    AppendBigEndian(header, count, 4);
  }
  return header;
}

std::string Block(char version, const Tables& t, std::size_t timeBytes) {
  std::string block = Header(version, t);
  for (const std::int64_t time : t.times) {
    AppendBigEndian(block, static_cast<std::uint64_t>(time), timeBytes);
  }
  block.append(t.indices.begin(), t.indices.end());
  for (const LocalTimeType& type : t.types) {
    AppendBigEndian(block, static_cast<std::uint32_t>(type.offset), 4);
    block += static_cast<char>(type.daylight);
    block += static_cast<char>(type.abbreviation);
  }
  block += t.abbreviations;
  for (const std::int64_t leap : t.leaps) {
    AppendBigEndian(block, static_cast<std::uint64_t>(leap), timeBytes);
    AppendBigEndian(block, 1, 4);
  }
  return block + t.standardIndicators + t.utIndicators;
}

// A zone east of UTC: local mean time, then standard time, then daylight time and back, and
// daylight time again from 2065, a time past 32 bits.
constexpr std::int64_t First = -3000000000;  // 1874-12-07
constexpr std::int32_t Lmt = 33539;          // +9:18:59
constexpr std::int32_t Jst = 32400;          // +9
constexpr std::int32_t Jdt = 36000;          // +10
Tables Zone() {
  return {{First, 1000000000, 1500000000, 3000000000},
          {1, 2, 1, 2},
          {{Lmt, 0, 0}, {Jst, 0, 4}, {Jdt, 1, 8}},
          std::string("LMT\0JST\0JDT\0", 12),
          {},
          std::string(3, '\0'),
          std::string(3, '\0')};
}
// The 32-bit tables of a file of version 2 on, for readers that cannot read the others: UTC
// alone, so that a reader of the wrong tables gives offset 0.
Tables OldTables() {
  return {{}, {}, {{0, 0, 0}}, std::string("UTC\0", 4), {}, {}, {}};
}
// After the last transition, a rule that the tables do not say, so that it shows when it is
// read: +8.
constexpr std::int32_t RuleOffset = 28800;
const std::string TheRule = "\n<+08>-8\n";

std::string Image(char version = '2', const Tables& tables = Zone(),
                  const std::string& rule = TheRule) {
  if (version == '\0') return Block(version, tables, 4);
  return Block(version, OldTables(), 4) + Block(version, tables, 8) + rule;
}

TEST(ZoneFile, GivesTheOffsetOfTheTypeInForceAtEachInstant) {
  const struct {
    const char* label;
    std::string image;
    std::int64_t at;
    std::int32_t offset;
  } cases[] = {
      {"before the first transition, type 0", Image(), First - 1, Lmt},
      {"at the first", Image(), First, Jst},
      {"just before daylight time", Image(), 999999999, Jst},
      {"at its start", Image(), 1000000000, Jdt},
      {"at its end", Image(), 1500000000, Jst},
      {"just before the last transition", Image(), 2999999999, Jst},
      {"at the last, the rule", Image(), 3000000000, RuleOffset},
      {"far after it", Image(), INT64_MAX, RuleOffset},
      {"far before the first", Image(), INT64_MIN, Lmt},
      {"at the last, with no rule: the last type", Image('2', Zone(), "\n\n"), 3000000000, Jdt},
      {"version 3", Image('3'), 1000000000, Jdt},
      {"version 4", Image('4'), 3000000000, RuleOffset},
      {"no transitions: the rule for all time",
       Image('2', Tables{{}, {}, {{Jst, 0, 0}}, std::string("JST\0", 4), {}, {}, {}}), First,
       RuleOffset},
      {"no transitions and no rule: type 0",
       Image('2', Tables{{}, {}, {{Jst, 0, 0}}, std::string("JST\0", 4), {}, {}, {}}, "\n\n"),
       First, Jst},
      {"no indicators",
       Image('2',
             [] {
               Tables t = Zone();
               t.standardIndicators.clear();
               t.utIndicators.clear();
               return t;
             }()),
       1000000000, Jdt},
      {"an abbreviation that is the table's last NUL, empty",
       Image('2',
             [] {
               Tables t = Zone();
               t.types[2].abbreviation = 11;
               return t;
             }()),
       1000000000, Jdt},
      {"a rule with daylight time", Image('2', Zone(), "\nJST-9JDT,M5.1.0,M9.1.0\n"),
       At(2070y / 7 / 1), Jdt},
      {"leap seconds passed over",
       Image('2',
             [] {
               Tables t = Zone();
               t.leaps = {78796800, 94694401};
               return t;
             }()),
       1000000000, Jdt},
      {"a west offset",
       Image(
           '2',
           Tables{{0}, {1}, {{0, 0, 0}, {-36000, 0, 4}}, std::string("UTC\0HST\0", 8), {}, {}, {}},
           "\nHST10\n"),
       1, -36000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetIn(c.image, c.at), c.offset) << c.label;
  }
  // Version 1: its 32-bit tables alone, and after the last transition its type.
  Tables old = Zone();
  old.times = {-2000000000, 1000000000, 1500000000};
  old.indices = {1, 2, 1};
  const std::string v1 = Image('\0', old);
  EXPECT_EQ(OffsetIn(v1, -2000000001), Lmt);
  EXPECT_EQ(OffsetIn(v1, 1000000000), Jdt);
  EXPECT_EQ(OffsetIn(v1, 3000000000), Jst);
}

// Where each count of a header lies: ut, std, leap, time, type, abbreviation, 4 bytes each.
constexpr std::size_t CountAt(std::size_t which) {
  return 20 + 4 * which;
}

TEST(ZoneFile, EveryCountInEitherHeaderMustFitItsTable) {
  const std::size_t second = Block('2', OldTables(), 4).size();  // where the second header is
  for (const std::size_t header : {std::size_t{0}, second}) {
    for (std::size_t which = 0; which < 6; ++which) {
      for (const std::int64_t change : {-1, 1, 0xffffff}) {
        std::string image = Image();
        const std::size_t at = header + CountAt(which);
        const std::uint64_t count =
            (std::uint64_t{static_cast<unsigned char>(image[at])} << 24 |
             std::uint64_t{static_cast<unsigned char>(image[at + 1])} << 16 |
             std::uint64_t{static_cast<unsigned char>(image[at + 2])} << 8 |
             static_cast<unsigned char>(image[at + 3]));
        if (change < 0 && count == 0) continue;
        PutBigEndian(image, at, count + static_cast<std::uint64_t>(change), 4);
        EXPECT_EQ(OffsetIn(image, 0), std::nullopt)
            << "header at " << header << ", count " << which << " changed by " << change;
      }
    }
  }
  // The version 1 file: each count one more than its table, which the file's end then cuts.
  for (std::size_t which = 0; which < 6; ++which) {
    std::string image = Image('\0');
    PutBigEndian(image, CountAt(which), static_cast<unsigned char>(image[CountAt(which) + 3]) + 1U,
                 4);
    EXPECT_EQ(OffsetIn(image, 0), std::nullopt) << "count " << which;
  }
}

TEST(ZoneFile, AFileThatBreaksTheFormatHasNoOffset) {
  const auto changed = [](const std::function<void(Tables&)>& change) {
    Tables t = Zone();
    change(t);
    return t;
  };
  const std::size_t second = Block('2', OldTables(), 4).size();
  const struct {
    const char* label;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"shorter than a header", Image().substr(0, 43)},
      {"a header alone", Image().substr(0, 44)},
      {"cut after the first tables", Image().substr(0, second)},
      {"cut inside the second tables", Image().substr(0, second + 60)},
      {"cut before the rule", Image().substr(0, Image().size() - TheRule.size())},
      {"cut one byte into the second tables",
       Image().substr(0, Image().size() - TheRule.size() - 1)},
      {"a version 1 file one byte short", Image('\0').substr(0, Image('\0').size() - 1)},
      {"not a zone file", "tzif" + Image().substr(4)},
      {"a second header that is not one",
       Image().substr(0, second) + "TZiF" + Image().substr(second + 4)},
      {"version 1 named by its digit", Image().replace(4, 1, "1")},
      {"a version after the known ones", Image().replace(4, 1, "5")},
      {"a version 1 file with a rule after it", Image('\0') + TheRule},
      {"a version 1 file with a byte after it", Image('\0') + std::string(1, '\0')},
      {"no types", Image('2', Tables{{}, {}, {}, std::string("JST\0", 4), {}, {}, {}})},
      {"no abbreviations", Image('2', Tables{{}, {}, {{Jst, 0, 0}}, "", {}, {}, {}})},
      {"a transition to a type that is not there",
       Image('2', changed([](Tables& t) { t.indices[3] = 3; }))},
      {"a transition to type 255 of three",
       Image('2', changed([](Tables& t) { t.indices[0] = 255; }))},
      {"a transition to a missing type in a version 1 file",
       Image('\0', changed([](Tables& t) { t.indices[1] = 3; }))},
      {"an abbreviation past the table's last NUL",
       Image('2', changed([](Tables& t) { t.types[1].abbreviation = 12; }))},
      {"abbreviations without a NUL",
       Image('2', changed([](Tables& t) { t.abbreviations = "LMTxJSTxJDTx"; }))},
      {"a daylight flag of 2", Image('2', changed([](Tables& t) { t.types[2].daylight = 2; }))},
      {"an offset of -2^31", Image('2', changed([](Tables& t) { t.types[1].offset = INT32_MIN; }))},
      {"a standard indicator of 2",
       Image('2', changed([](Tables& t) { t.standardIndicators[2] = 2; }))},
      {"a UT indicator of 2", Image('2', changed([](Tables& t) { t.utIndicators[0] = 2; }))},
      {"fewer standard indicators than types",
       Image('2', changed([](Tables& t) { t.standardIndicators.pop_back(); }))},
      {"fewer UT indicators than types",
       Image('2', changed([](Tables& t) { t.utIndicators.pop_back(); }))},
      {"more UT indicators than types",
       Image('2', changed([](Tables& t) { t.utIndicators += '\0'; }))},
      {"no rule line", Image('2', Zone(), "")},
      {"a rule line of a newline alone", Image('2', Zone(), "\n")},
      {"a rule line without its first newline", Image('2', Zone(), "<+08>-8\n")},
      {"a rule line without its last newline", Image('2', Zone(), "\n<+08>-8")},
      {"a rule line that ends in a digit, not a newline", Image('2', Zone(), "\n<+08>-88")},
      {"a byte after the rule line", Image('2', Zone(), "\n<+08>-8\nX")},
      {"a newline after the rule line", Image('2', Zone(), "\n<+08>-8\n\n")},
      {"an empty rule line and a byte", Image('2', Zone(), "\n\n\n")},
      {"a rule line of two lines", Image('2', Zone(), "\n<+08>-8\nJST-9\n")},
      {"a rule that is not one", Image('2', Zone(), "\nJST\n")},
      {"a rule with a NUL", Image('2', Zone(), std::string("\n<+08>-8\0\n", 10))},
      {"a month out of range in the rule", Image('2', Zone(), "\nJST-9JDT,M99999999.1.0,M9.1.0\n")},
      {"a name in angle brackets that does not close", Image('2', Zone(), "\n<+08-8\n")},
  };
  for (const auto& c : cases) {
    // Whatever the instant: a file is sound or not as a whole.
    for (const std::int64_t at : {INT64_MIN, std::int64_t{0}, std::int64_t{3000000000}}) {
      EXPECT_EQ(OffsetIn(c.image, at), std::nullopt) << c.label << " at " << at;
    }
  }
  // The 32-bit tables of a later version are for other readers, and are not read: a bad
  // transition there does not count, while its counts must still fit.
  Tables old = OldTables();
  old.times = {0};
  old.indices = {7};
  EXPECT_EQ(OffsetIn(Block('2', old, 4) + Block('2', Zone(), 8) + TheRule, 1000000000), Jdt);
}

// Version 2's first block sized by what the file ends with: a file of 0xffffff transitions
// claimed in 52 bytes, read no further than its end.
TEST(ZoneFile, ClaimsOfFarMoreThanTheFileHoldsAreNotRead) {
  std::string claimed = "TZif2" + std::string(15, '\0');
  for (const std::uint32_t count : {0U, 0U, 0U, 0xffffffU, 1U, 4U})
    AppendBigEndian(claimed, count, 4);
  EXPECT_EQ(OffsetIn(claimed + std::string(8, '\0'), 0), std::nullopt);
  std::string all = "TZif2" + std::string(15, '\0');
  for (int i = 0; i < 6; ++i) AppendBigEndian(all, 0xffffffffU, 4);
  EXPECT_EQ(OffsetIn(all, 0), std::nullopt);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// tzdata, where the system has it: every file reads, and a few zones give the offsets their
// laws set, with leap seconds ("right/") as without.
TEST(ZoneFile, EveryZoneFileOfTheSystemReads) {
  const std::filesystem::path tree = "/usr/share/zoneinfo";
  std::error_code error;
  if (!std::filesystem::is_directory(tree, error)) GTEST_SKIP() << tree << " is not there";
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string image = ReadFile(entry.path());
    if (image.compare(0, 4, "TZif") != 0) continue;
    EXPECT_TRUE(OffsetIn(image, At(2026y / 1 / 1)).has_value()) << entry.path();
    ++read;
  }
  EXPECT_GT(read, 300);
  const struct {
    const char* zone;
    std::int64_t at;
    std::int32_t offset;
  } known[] = {
      {"Europe/London", At(2026y / 1 / 15), 0},
      {"Europe/London", At(2026y / 3 / 29, 1h) - 1, 0},
      {"Europe/London", At(2026y / 3 / 29, 1h), 3600},
      {"Europe/London", At(2026y / 10 / 25, 1h) - 1, 3600},
      {"Europe/London", At(2026y / 10 / 25, 1h), 0},
      {"Europe/London", At(2060y / 7 / 1), 3600},  // past the tables, from the rule
      {"America/New_York", At(2026y / 3 / 8, 7h), -14400},
      {"America/New_York", At(2026y / 3 / 8, 7h) - 1, -18000},
      {"America/New_York", At(2050y / 12 / 1), -18000},
      {"Australia/Sydney", At(2026y / 1 / 1), 39600},
      {"Australia/Sydney", At(2026y / 7 / 1), 36000},
      {"Asia/Kolkata", At(2026y / 7 / 1), 19800},
      {"Asia/Kathmandu", At(2026y / 7 / 1), 20700},
      {"Pacific/Kiritimati", At(2026y / 1 / 1), 50400},
      {"Etc/GMT+12", At(2026y / 1 / 1), -43200},
      {"UTC", At(2026y / 1 / 1), 0},
      {"Europe/London", At(1840y / 1 / 1), -75},  // local mean time, before the first change
      {"right/Europe/London", At(2026y / 3 / 29, 1h + 27s), 3600},
      {"right/Asia/Tokyo", At(2026y / 1 / 1), 32400},
  };
  for (const auto& k : known) {
    EXPECT_EQ(OffsetIn(ReadFile(tree / k.zone), k.at), k.offset) << k.zone << " at " << k.at;
  }
}

}  // namespace
}  // namespace calgrid
