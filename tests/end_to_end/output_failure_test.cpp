// A write that fails or must wait: a reader that has gone, a full device, a closed stream, a
// terminal that has hung up or hangs up during the write, a file-size limit, and a full pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "harness.h"

namespace calgrid::end_to_end {
namespace {

TEST(OutputFailure, AReaderThatHasGoneIsNoFailure) {
  // A closed pipe (EPIPE), and a TCP reader that reset the connection (ECONNRESET).
  for (const Stream out : {Stream::GonePipe, Stream::ResetSocket}) {
    for (const auto& args : {Calgrid({"5", "2012"}), Calgrid({"2012"})}) {
      const Outcome o = RunWith(args, out, Stream::Terminal);
      EXPECT_EQ(o.exitStatus, 0) << (out == Stream::GonePipe ? "pipe" : "socket");
      EXPECT_EQ(o.terminal, "") << (out == Stream::GonePipe ? "pipe" : "socket");
    }
  }
}

TEST(OutputFailure, AnyOtherFailureIsReportedWithStatus3) {
  const struct {
    const char* label;
    Stream out;
    int error;
  } cases[] = {
      {"full device", Stream::Full, ENOSPC},
      {"closed standard output", Stream::Closed, EBADF},
      {"a terminal that has hung up", Stream::HungUp, EIO},
  };
  for (const auto& c : cases) {
    const Outcome o = RunWith(Calgrid({"2012"}), c.out, Stream::Terminal);
    EXPECT_EQ(o.exitStatus, 3) << c.label;
    EXPECT_EQ(o.terminal, "Write error - " + Reason(c.error) + "\r\n") << c.label;
  }
}

TEST(OutputFailure, ATerminalThatHangsUpDuringTheWriteEndsIt) {
  // The view of a year typed with 100,000 leading zeros is more than a terminal holds, so the
  // program is still writing when the terminal's other side closes. A terminal that is not
  // the program's own fails the write (EIO, status 3); its controlling terminal hangs up on
  // it, and the kernel ends it by SIGHUP.
  const std::vector<std::string> args = Calgrid({std::string(100'000, '0') + "2012"});
  const Outcome other = RunWith(args, Stream::HangsUp, Stream::Terminal);
  EXPECT_EQ(other.exitStatus, 3);
  EXPECT_EQ(other.terminal, "Write error - " + Reason(EIO) + "\r\n");
  const Outcome own = RunWith(args, Stream::Terminal, Stream::File, {.hangUpTerminal = true});
  EXPECT_EQ(own.exitStatus, 128 + SIGHUP);
  EXPECT_EQ(own.err, "");
}

TEST(OutputFailure, AFileSizeLimitIsAFailedWriteThatKeepsWhatFitted) {
  // The limit must not kill the program (SIGXFSZ) but fail the write that crosses it (EFBIG),
  // after the bytes that fitted, to a new file and to one appended to as the shell's >> does.
  const std::string year = RunWith(Calgrid({"2012"}), Stream::File, Stream::File).out;
  ASSERT_EQ(year.size(), 2207U);
  const struct {
    const char* label;
    rlim_t limit;
    std::string holds;
  } cases[] = {
      {"no room, a new file", 0, ""},
      {"1 KiB, a new file", 1024, ""},
      {"no room, appending", 0, "held\n"},
      {"1 KiB, appending", 1024, std::string(100, 'h')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.limit == 0 && WrapperWritesFiles()) continue;
    const Outcome o = RunWith(Calgrid({"2012"}), Stream::File, Stream::Terminal,
                              {.fileSizeLimit = c.limit, .outputHolds = c.holds});
    EXPECT_EQ(o.exitStatus, 3);
    EXPECT_EQ(o.terminal, "Write error - " + Reason(EFBIG) + "\r\n");
    const std::size_t room = c.limit > c.holds.size() ? c.limit - c.holds.size() : 0;
    EXPECT_EQ(o.out, c.holds + year.substr(0, room));
  }
}

TEST(OutputFailure, AFullNonBlockingPipeIsWaitedFor) {
  // A year typed with more leading zeros than the pipe holds bytes: its view cannot go in one
  // write, so the program must carry on after a write that took only part of it.
  int probe[2];
  ASSERT_EQ(pipe(probe), 0);
  const auto pipeSize = static_cast<std::size_t>(ShrinkPipe(probe[1]));
  close(probe[0]);
  close(probe[1]);
  const std::string longYear = std::string(pipeSize + 1000, '0') + "2012";
  for (const auto& args : {std::vector<std::string>{"5", "2012"}, std::vector<std::string>{"2012"},
                           std::vector<std::string>{longYear}}) {
    const Outcome expected = RunWith(Calgrid(args), Stream::File, Stream::File);
    ASSERT_EQ(expected.exitStatus, 0);
    const Outcome slow = RunWith(Calgrid(args), Stream::SlowPipe, Stream::Terminal);
    EXPECT_EQ(slow.exitStatus, 0);
    EXPECT_EQ(slow.terminal, "");
    // Everything the pipe held before, then the whole calendar.
    ASSERT_GE(slow.out.size(), expected.out.size());
    EXPECT_EQ(slow.out.substr(slow.out.size() - expected.out.size()), expected.out);
    EXPECT_EQ(slow.out.find_first_not_of('f'), slow.out.size() - expected.out.size());
  }
}

}  // namespace
}  // namespace calgrid::end_to_end
