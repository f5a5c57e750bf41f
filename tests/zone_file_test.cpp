// The zone file check on crafted images: a sound file of each version, then the same file
// with one claim made false (a count past the end, a file cut short, an index out of range,
// an abbreviation without its NUL, a rule line without its newlines), and every zone file
// that the system's own zone compiler wrote, which must all pass.
#include "zone_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace calgrid {
namespace {

bool ReadFromString(void* source, std::uint64_t offset, std::span<unsigned char> into) {
  const auto& image = *static_cast<const std::string*>(source);
  if (offset > image.size() || image.size() - offset < into.size()) return false;
  std::memcpy(into.data(), image.data() + offset, into.size());
  return true;
}

bool IsSound(const std::string& image) {
  std::string copy = image;
  return IsSoundZoneFile(copy.size(), {&copy, ReadFromString});
}

void Put32(std::string& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    image[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Puts text before the last from bytes of image. (GCC 12 takes std::string::insert near the end
// of a string for an overflow on 32-bit targets, so this one builds a new string.)
void InsertBefore(std::string& image, std::size_t from, const std::string& text) {
  const std::size_t at = image.size() - from;
  image = image.substr(0, at) + text + image.substr(at);
}

// A header and its tables: two transitions, to the types LMT and JST, no leap seconds, and
// both kinds of indicator.
std::string Block(char version, std::size_t timeBytes) {
  std::string block = std::string("TZif") + version + std::string(15, '\0');
  for (const std::uint32_t count : {2U, 2U, 0U, 2U, 2U, 8U}) {
    block.append(4, '\0');
    Put32(block, block.size() - 4, count);
  }
  block.append(2 * timeBytes, '\x01');          // the transition times
  block.append("\x00\x01", 2);                  // their types
  block.append("\x00\x00\x7e\x90\x00\x00", 6);  // LMT: +9:18:59 rounded, standard
  block.append("\x00\x00\x7e\x90\x00\x04", 6);  // JST: +9, standard
  block.append("LMT\0JST\0", 8);                // the abbreviations
  block.append("\x00\x00\x00\x00", 4);          // standard and UT indicators
  return block;
}

constexpr std::size_t V1Size = 78;  // header 44, times 8, indices 2, types 12, names 8, flags 4

// A sound file: the version 1 block, then (version 2 on) the 64-bit one and the rule line.
std::string Image(char version = '2', const std::string& rule = "\nJST-9\n") {
  if (version == '\0') return Block(version, 4);
  return Block(version, 4) + Block(version, 8) + rule;
}

TEST(ZoneFile, SoundFilesOfEveryVersionPass) {
  EXPECT_EQ(Image('2').size(), V1Size + 86 + 7);
  for (const char version : {'\0', '2', '3', '4'}) {
    EXPECT_TRUE(IsSound(Image(version))) << int{version};
  }
  EXPECT_TRUE(IsSound(Image('2', "")));      // no rule line at all
  EXPECT_TRUE(IsSound(Image('2', "\n\n")));  // an empty rule
  EXPECT_TRUE(IsSound(Image('2', "\n<+09>-9\n")));
  EXPECT_TRUE(IsSound(Image('\0') + "\nJST-9\n"));
}

TEST(ZoneFile, AFileThatDoesNotHoldWhatItsHeadersClaimFails) {
  const std::size_t v2 = V1Size;  // where the second header starts
  const std::size_t v1Abbreviations = 44 + 8 + 2 + 12;
  const std::size_t v2Types = v2 + 44 + 16 + 2;
  const struct {
    const char* label;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"counts past the end in the first header", [](std::string& f) { Put32(f, 32, 0xffffff); }},
      {"counts past the end in the second header",
       [&](std::string& f) { Put32(f, v2 + 32, 0xffffff); }},
      {"one abbreviation byte more than the file holds",
       [&](std::string& f) { Put32(f, v2 + 40, 9); }},
      {"cut just after the first header", [](std::string& f) { f.resize(44); }},
      {"cut just after the first block", [](std::string& f) { f.resize(V1Size); }},
      {"cut just after the second header", [&](std::string& f) { f.resize(v2 + 44); }},
      {"cut inside the second block's tables", [&](std::string& f) { f.resize(v2 + 80); }},
      {"shorter than a header", [](std::string& f) { f.resize(43); }},
      {"not a zone file", [](std::string& f) { f[0] = 't'; }},
      {"a second header that is not one", [&](std::string& f) { f[v2 + 3] = 'F'; }},
      {"an unknown version", [](std::string& f) { f[4] = '1'; }},
      {"a version after the known ones", [](std::string& f) { f[4] = '5'; }},
      {"no types", [&](std::string& f) { Put32(f, v2 + 36, 0); }},
      {"no abbreviations", [&](std::string& f) { Put32(f, v2 + 40, 0); }},
      {"indicators neither one a type nor none", [&](std::string& f) { Put32(f, v2 + 24, 1); }},
      {"a transition to a type that is not there (first block)",
       [](std::string& f) { f[44 + 8 + 1] = 2; }},
      {"a transition to a type that is not there (second block)",
       [&](std::string& f) { f[v2 + 44 + 16 + 1] = 2; }},
      {"an abbreviation that starts past its table",
       [&](std::string& f) { f[v2Types + 6 + 5] = 8; }},
      {"an abbreviation that runs off its table",
       [](std::string& f) { f[v1Abbreviations + 7] = 'X'; }},
      {"a daylight flag that is neither 0 nor 1", [&](std::string& f) { f[v2Types + 4] = 2; }},
      {"a rule line without its first newline", [](std::string& f) { f.erase(f.size() - 7, 1); }},
      {"a rule line after a stray byte", [](std::string& f) { InsertBefore(f, 7, "X"); }},
      {"a rule line without its last newline", [](std::string& f) { f.pop_back(); }},
      {"a rule line of two lines", [](std::string& f) { InsertBefore(f, 3, "\n"); }},
      {"a rule line with a NUL", [](std::string& f) { InsertBefore(f, 3, std::string(1, '\0')); }},
      {"a name in angle brackets that does not close",
       [](std::string& f) { f.replace(f.size() - 6, 3, "<+9"); }},
      {"only a newline after the tables", [](std::string& f) { f.resize(f.size() - 6); }},
  };
  for (const auto& c : cases) {
    std::string image = Image();
    c.change(image);
    EXPECT_FALSE(IsSound(image)) << c.label;
  }
  // The file of the report: version 2, 0xffffff transitions claimed in 52 bytes.
  std::string reported = "TZif2" + std::string(15, '\0');
  for (const std::uint32_t count : {0U, 0U, 0U, 0xffffffU, 1U, 4U}) {
    reported.append(4, '\0');
    Put32(reported, reported.size() - 4, count);
  }
  EXPECT_FALSE(IsSound(reported + std::string(8, '\0')));
  // No types at all, and so no transition to one that is missing.
  std::string noTypes = "TZif" + std::string(16, '\0');
  for (const std::uint32_t count : {0U, 0U, 0U, 0U, 0U, 4U}) {
    noTypes.append(4, '\0');
    Put32(noTypes, noTypes.size() - 4, count);
  }
  EXPECT_FALSE(IsSound(noTypes + "FAR" + std::string(1, '\0')));
  // The last NUL of the table is still an abbreviation, an empty one.
  std::string empty = Image();
  empty[v2Types + 6 + 5] = 7;
  EXPECT_TRUE(IsSound(empty));
}

TEST(ZoneFile, AFileThatCannotBeReadFails) {
  const std::string image = Image();
  EXPECT_FALSE(IsSoundZoneFile(
      image.size(),
      {nullptr, [](void*, std::uint64_t, std::span<unsigned char>) { return false; }}));
  // A size larger than the bytes there: the first read past them fails.
  std::string copy = image;
  EXPECT_FALSE(IsSoundZoneFile(copy.size() + 1, {&copy, ReadFromString}));
}

TEST(ZoneFile, EveryZoneFileOfTheSystemPasses) {
  const std::filesystem::path tree = "/usr/share/zoneinfo";
  std::error_code error;
  if (!std::filesystem::is_directory(tree, error)) GTEST_SKIP() << tree << " is not there";
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(file), {}};
    if (image.compare(0, 4, "TZif") != 0) continue;
    EXPECT_TRUE(IsSound(image)) << entry.path();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace calgrid
