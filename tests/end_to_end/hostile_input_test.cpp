// Hostile input, answered cleanly: closed standard streams, a socket, fields of any length and
// any bytes, huge command lines, and a limit on the address space.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

#include "harness.h"

namespace calgrid::end_to_end {
namespace {

TEST(Streams, ClosedInputAndErrorChangeNothing) {
  const Outcome usual = RunWith(Calgrid({"2012"}), Stream::File, Stream::File);
  const Outcome closed =
      RunWith(Calgrid({"2012"}), Stream::File, Stream::Closed, {.input = Input::Closed});
  EXPECT_EQ(closed.exitStatus, 0);
  EXPECT_EQ(closed.out, usual.out);
  const Outcome rejected =
      RunWith(Calgrid({"13", "2012"}), Stream::Terminal, Stream::Closed, {.input = Input::Closed});
  EXPECT_EQ(rejected.exitStatus, 1);
  EXPECT_EQ(rejected.terminal, "Bad number - 13\r\n");
}

TEST(Streams, HostileStandardStreamsAndFieldsAreAnsweredCleanly) {
  const std::string year = RunWith(Calgrid({"2012"}), Stream::File, Stream::File).out;
  ASSERT_EQ(year.size(), 2207U);
  // The year's title is the field as typed, however long.
  const std::string zeros = std::string(100'000, '0') + "2012";
  std::string typedYear = year;
  typedYear.replace(typedYear.find("2012"), 4, zeros);
  const struct {
    const char* label;
    std::vector<std::string> args;
    Stream out;
    Stream err;
    int exitStatus;
    std::string received;  // on standard output
  } cases[] = {
      // Standard output and error closed together: no terminal is left to tell of a failed
      // write or a rejection, so the status alone says it. Today's zone file is read into a
      // free descriptor, perhaps 1, and must be closed again before the write.
      {"year, both closed", {"2012"}, Stream::Closed, Stream::Closed, 3, ""},
      {"today, both closed", {}, Stream::Closed, Stream::Closed, 3, ""},
      {"rejection, both closed", {"13"}, Stream::Closed, Stream::Closed, 1, ""},
      {"month into a socket", {"5", "2012"}, Stream::Socket, Stream::Terminal, 0, May2012},
      {"year into a socket", {"2012"}, Stream::Socket, Stream::Terminal, 0, year},
      {"year of 100,000 leading zeros", {zeros}, Stream::File, Stream::Terminal, 0, typedYear},
      {"month, year of 100,000 zeros", {"5", zeros}, Stream::File, Stream::Terminal, 0, May2012},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome o = RunWith(Calgrid(c.args), c.out, c.err);
    EXPECT_EQ(o.exitStatus, c.exitStatus);
    EXPECT_EQ(o.out.size(), c.received.size());
    EXPECT_TRUE(o.out == c.received);  // a difference in 100,000 bytes is no use to print
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.terminal, "");
  }
}

// The bytes that a command line may take on this machine, arguments and their pointers: what
// the stack limit leaves for them (a quarter of it) less the environment, halved so that a
// wrapper's own arguments and environment fit beside them.
std::size_t ArgumentRoom() {
  std::size_t environment = 0;
  for (char** e = environ; *e != nullptr; ++e) environment += std::strlen(*e) + 1 + sizeof *e;
  const auto limit = static_cast<std::size_t>(sysconf(_SC_ARG_MAX));
  return limit > environment ? (limit - environment) / 2 : 0;
}

TEST(HugeCommandLines, AreAnsweredCleanly) {
  // Linux passes no single argument longer than 32 pages, its final zero byte included.
  const std::size_t longest =
      std::min(32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), ArgumentRoom()) - 1;
  const Outcome digits = RunWith(Calgrid({std::string(longest, '9')}), Stream::File, Stream::File);
  EXPECT_EQ(digits.exitStatus, 1);
  EXPECT_EQ(digits.out, "");
  // Leading zeros do not count, however many.
  const Outcome zeros =
      RunWith(Calgrid({std::string(longest - 1, '0') + "5", "2012"}), Stream::File, Stream::File);
  EXPECT_EQ(zeros.exitStatus, 0);
  EXPECT_EQ(zeros.out, May2012);
  // A hundred thousand arguments, or as many as the machine takes: only the first two count.
  std::vector<std::string> many = {"5", "2012"};
  many.resize(std::min<std::size_t>(100'000, ArgumentRoom() / (sizeof "x" + sizeof(char*))), "x");
  const Outcome crowd = RunWith(Calgrid(many), Stream::File, Stream::File);
  EXPECT_EQ(crowd.exitStatus, 0);
  EXPECT_EQ(crowd.out, May2012);
  // Every byte from 128 to 255 in a field is a non-digit like any other.
  std::string high;
  for (int code = 128; code < 256; ++code) high.push_back(static_cast<char>(code));
  const Outcome bytes = RunWith(Calgrid({"5", high}), Stream::File, Stream::Terminal);
  EXPECT_EQ(bytes.exitStatus, 2);
  EXPECT_EQ(bytes.out, "");
}

// Hostile fields, answered whatever the memory: nothing of a run grows with its input, so a
// field of any length and any bytes is shown, or a year of any length written, under a limit on
// the address space no higher than a plain run with as many argument bytes needs.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The address space to allow: none under a wrapper (valgrind, an emulator), which needs its own,
// nor for a program built with AddressSanitizer, whose shadow memory alone is far beyond any.
bool AddressSpaceCanBeLimited() {
  const char* named = std::getenv("CALGRID_TEST_PROGRAM");
  const bool sanitized = CALGRID_PROGRAM_SANITIZED && (named == nullptr || *named == '\0');
  return std::getenv("CALGRID_TEST_WRAPPER") == nullptr && !sanitized;
}

std::vector<std::string> UnderAddressLimit(std::size_t bytes,
                                           const std::vector<std::string>& args) {
  std::vector<std::string> command = Calgrid(args);
  command.insert(command.begin(), {"prlimit", "--as=" + std::to_string(bytes)});
  return command;
}

// The least address space, to a page, in which a month view starts and is written with an
// argument of filler bytes beside its fields; 0 if it fails even with 256 MiB.
std::size_t LeastAddressSpace(std::size_t filler) {
  const std::vector<std::string> plain = {"5", "2012", std::string(filler, 'x')};
  const auto works = [&](std::size_t bytes) {
    const Outcome o = RunWith(UnderAddressLimit(bytes, plain), Stream::File, Stream::File);
    return o.exitStatus == 0 && o.out == May2012;
  };
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t low = 0;  // fails
  std::size_t high = 256U << 20;
  if (!works(high)) return 0;
  while (high - low > page) {
    const std::size_t middle = (low + high) / 2 / page * page;
    (works(middle) ? high : low) = middle;
  }
  return high;
}

TEST(HostileFields, AreAnsweredInFixedMemoryWithAndWithoutATerminal) {
  const std::size_t longest =
      std::min(32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), ArgumentRoom()) - 1;
  const std::string csi = "\x9b";                // a lone C1 byte: four characters on a terminal
  const std::string smile = "\xf0\x9f\x98\x80";  // a four-byte character, which passes whole
  const std::string year = RunWith(Calgrid({"2012"}), Stream::File, Stream::File).out;
  ASSERT_EQ(year.size(), 2207U);
  const std::string zeros = std::string(longest - 4, '0') + "2012";
  std::string typedYear = year;
  typedYear.replace(typedYear.find("2012"), 4, zeros);
  const struct {
    const char* label;
    std::vector<std::string> args;
    int exitStatus;
    std::string shown;  // the message as the terminal shows it, without its line end
    std::string out;    // what standard output receives
  } cases[] = {
      {"the longest field",
       {std::string(longest, 'x')},
       1,
       "Bad number - " + std::string(longest, 'x'),
       ""},
      {"800 lone CSI bytes", {Repeat(csi, 800)}, 1, "Bad number - " + Repeat("M-^[", 800), ""},
      {"the longest field of lone CSI bytes",
       {Repeat(csi, longest)},
       1,
       "Bad number - " + Repeat("M-^[", longest),
       ""},
      {"a second field of escapes",
       {"5", Repeat("\x1b", longest)},
       2,
       "Bad number - " + Repeat("^[", longest),
       ""},
      {"a second field of four-byte characters",
       {"5", Repeat(smile, longest / 4)},
       2,
       "Bad number - " + Repeat(smile, longest / 4),
       ""},
      {"a year of the longest run of zeros", {zeros}, 0, "", typedYear},
  };
  const auto check = [](const auto& c, const std::vector<std::string>& command) {
    // Standard output a terminal, then both redirected: shown there, or nowhere.
    const Outcome onTerminal = RunWith(command, Stream::Terminal, Stream::File);
    EXPECT_EQ(onTerminal.exitStatus, c.exitStatus);
    EXPECT_EQ(onTerminal.err, "");
    if (c.exitStatus != 0) {
      EXPECT_EQ(onTerminal.terminal.size(), c.shown.size() + 2);
      EXPECT_TRUE(onTerminal.terminal == c.shown + "\r\n");  // too long to be worth printing
    }
    const Outcome redirected = RunWith(command, Stream::File, Stream::File);
    EXPECT_EQ(redirected.exitStatus, c.exitStatus);
    EXPECT_EQ(redirected.out.size(), c.out.size());
    EXPECT_TRUE(redirected.out == c.out);
    EXPECT_EQ(redirected.err, "");
    EXPECT_EQ(redirected.terminal, "");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    check(c, Calgrid(c.args));
  }
  if (!AddressSpaceCanBeLimited()) return;
  // As many argument bytes as any row, and a few pages more than their plain run needs.
  const std::size_t least = LeastAddressSpace(longest);
  ASSERT_GT(least, 0U) << "a month view failed to start even in 256 MiB";
  const std::size_t limit = least + 4 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ", in " + std::to_string(limit / 1024) + " KiB");
    check(c, UnderAddressLimit(limit, c.args));
  }
}

}  // namespace
}  // namespace calgrid::end_to_end
