// What the program writes and where: the calendar lines, exactly, to a file or a pipe, and a
// rejected field's message on the terminal alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace calgrid::end_to_end {
namespace {

TEST(Calendar, RedirectedOutputHoldsExactlyTheCalendarLines) {
  const struct {
    std::vector<std::string> args;
  } cases[] = {{{"5", "2012"}},   {{"5,2012"}}, {{"5;2012"}},
               {{"05", "02012"}}, {{"5 2012"}}, {{"5", "2012", "junk"}}};
  for (const auto& c : cases) {
    for (const Stream out : {Stream::File, Stream::Pipe}) {
      const Outcome o = RunWith(Calgrid(c.args), out, Stream::File);
      EXPECT_EQ(o.exitStatus, 0);
      EXPECT_EQ(o.out, May2012);
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.terminal, "");
    }
  }
}

TEST(Calendar, AYearAloneIsTheWholeYearIn2207Bytes) {
  const Outcome o = RunWith(Calgrid({"2012"}), Stream::File, Stream::File);
  EXPECT_EQ(o.exitStatus, 0);
  ASSERT_EQ(o.out.size(), 2207U);
  EXPECT_EQ(o.out.substr(0, 50), " \r\n \r\n \r\n" + std::string(32, ' ') + "2012\r\n \r\n");
  EXPECT_EQ(o.out.substr(o.out.size() - 9), " \r\n \r\n \r\n");
  // A comma after the year changes nothing; leading zeros show in the title only.
  EXPECT_EQ(RunWith(Calgrid({"2012,"}), Stream::File, Stream::File).out, o.out);
  const std::string zeros = RunWith(Calgrid({"02012"}), Stream::File, Stream::File).out;
  EXPECT_EQ(zeros.size(), 2208U);
  EXPECT_NE(zeros.find(std::string(32, ' ') + "02012\r\n"), std::string::npos);
}

struct RejectionCase {
  std::vector<std::string> args;
  int exitStatus;
  std::string shown;  // what follows "Bad number - "
};

const RejectionCase Rejections[] = {
    {{"13"}, 1, "13"},
    {{"5", "4000"}, 2, "4000"},
    {{"13", "1752"}, 2, "1752"},
    {{"x", "1752"}, 1, "x"},
    {{"5", "", "2012"}, 1, "5"},
    {{"", "2012"}, 1, ""},
    {{",2012"}, 1, ""},
    {{"5\t2012"}, 1, "5\t2012"},
    {{"\"5\"", "2012"}, 1, "\"5\""},
    // A field cannot drive the terminal: its controls show as text.
    {{"\x1b[31mred\a", "2012"}, 1, "^[[31mred^G"},
    // Bytes 128 to 255 go as typed: they are the user's own characters.
    {{"\xc3\xa9t\xe9", "2012"}, 1, "\xc3\xa9t\xe9"},
};

TEST(Rejection, ShowsOnTheTerminalOnlyAndLeavesStandardOutputEmpty) {
  for (const RejectionCase& c : Rejections) {
    SCOPED_TRACE(c.shown);
    const std::string line = "Bad number - " + c.shown + "\r\n";  // as the terminal shows it
    // Standard output a terminal: the message goes there.
    const Outcome onTerminal = RunWith(Calgrid(c.args), Stream::Terminal, Stream::File);
    EXPECT_EQ(onTerminal.exitStatus, c.exitStatus);
    EXPECT_EQ(onTerminal.terminal, line);
    EXPECT_EQ(onTerminal.err, "");
    // Standard output a file: the file stays empty and standard error's terminal shows it.
    const Outcome toFile = RunWith(Calgrid(c.args), Stream::File, Stream::Terminal);
    EXPECT_EQ(toFile.exitStatus, c.exitStatus);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.terminal, line);
    // Both redirected: shown nowhere, and the status still says what happened.
    const Outcome nowhere = RunWith(Calgrid(c.args), Stream::File, Stream::File);
    EXPECT_EQ(nowhere.exitStatus, c.exitStatus);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_EQ(nowhere.err, "");
    EXPECT_EQ(nowhere.terminal, "");
  }
}

}  // namespace
}  // namespace calgrid::end_to_end
