// The built program, run as a user runs it: standard output to a file, a pipe or a terminal,
// standard error to a file or a terminal, a reader that has gone, a full device, a closed
// stream, and pinned dates. Each child gets a pseudo-terminal as its controlling terminal so
// that what reaches the screen can be read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

enum class Stream {
  Terminal,  // left on the pseudo-terminal
  File,      // a fresh file, read back afterwards
  Pipe,      // a pipe, read back afterwards
  GonePipe,  // a pipe whose reader closed before the program started
  Full,      // /dev/full
  Closed,    // no such descriptor at all
};

struct Outcome {
  int exitStatus = -1;
  std::string out;       // what a File or Pipe standard output received
  std::string err;       // what a File standard error received
  std::string terminal;  // what reached the terminal
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end of file, or EIO once the terminal's last user has gone
    }
  }
}

// Runs command (argv[0] first) with the given standard output and error.
Outcome RunWith(const std::vector<std::string>& command, Stream out, Stream err,
                const std::vector<std::string>& extraEnvironment = {}) {
  char outTemplate[] = "/tmp/calgrid-out-XXXXXX";
  char errTemplate[] = "/tmp/calgrid-err-XXXXXX";
  const int outFile = mkstemp(outTemplate);
  const int errFile = mkstemp(errTemplate);
  int outPipe[2];
  if (outFile < 0 || errFile < 0 || pipe(outPipe) != 0) {
    ADD_FAILURE() << "cannot set up the streams: " << std::strerror(errno);
    return {};
  }
  if (out == Stream::GonePipe) close(outPipe[0]);

  std::vector<std::string> environment = extraEnvironment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    // The test runner may ignore SIGPIPE; the program must cope with the default.
    signal(SIGPIPE, SIG_DFL);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    const auto place = [&](Stream kind, int target, int file) {
      switch (kind) {
        case Stream::Terminal:
          break;
        case Stream::File:
          dup2(file, target);
          break;
        case Stream::Pipe:
        case Stream::GonePipe:
          dup2(outPipe[1], target);
          break;
        case Stream::Full:
          dup2(open("/dev/full", O_WRONLY), target);
          break;
        case Stream::Closed:
          close(target);
          break;
      }
    };
    place(out, STDOUT_FILENO, outFile);
    place(err, STDERR_FILENO, errFile);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  Outcome outcome;
  if (child < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return outcome;
  }
  // Both are drained after the child ends; neither can hold more than its buffer anyway,
  // and the largest output, a year view, is far below either.
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  outcome.terminal = ReadAll(terminal);
  close(terminal);
  outcome.exitStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  outcome.out = out == Stream::Pipe ? ReadAll(outPipe[0]) : ReadFile(outTemplate);
  outcome.err = ReadFile(errTemplate);
  if (out != Stream::GonePipe) close(outPipe[0]);
  close(outFile);
  close(errFile);
  unlink(outTemplate);
  unlink(errTemplate);
  return outcome;
}

std::vector<std::string> Calgrid(std::vector<std::string> args) {
  args.insert(args.begin(), CALGRID_PROGRAM);
  return args;
}

const std::string May2012 =
    "      May 2012      \r\n"
    " S  M Tu  W Th  F  S\r\n"
    "       1  2  3  4  5\r\n"
    " 6  7  8  9 10 11 12\r\n"
    "13 14 15 16 17 18 19\r\n"
    "20 21 22 23 24 25 26\r\n"
    "27 28 29 30 31      \r\n"
    "                    \r\n";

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

TEST(OutputFailure, AReaderThatHasGoneIsNoFailure) {
  for (const auto& args : {Calgrid({"5", "2012"}), Calgrid({"2012"})}) {
    const Outcome o = RunWith(args, Stream::GonePipe, Stream::Terminal);
    EXPECT_EQ(o.exitStatus, 0);
    EXPECT_EQ(o.terminal, "");
  }
}

TEST(OutputFailure, AnyOtherFailureIsReportedWithStatus3) {
  const struct {
    const char* label;
    Stream out;
    const char* message;
  } cases[] = {
      {"full device", Stream::Full, "Write error - No space left on device\r\n"},
      {"closed standard output", Stream::Closed, "Write error - Bad file descriptor\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunWith(Calgrid({"2012"}), c.out, Stream::Terminal);
    EXPECT_EQ(o.exitStatus, 3) << c.label;
    EXPECT_EQ(o.terminal, c.message) << c.label;
  }
}

TEST(Today, NoArgumentsShowTheMonthOfThePinnedLocalDate) {
  const struct {
    const char* date;
    std::vector<std::string> sameAs;
  } cases[] = {
      {"2024-03-05 12:00:00", {"3", "2024"}},
      {"2000-01-01 00:30:00", {"1", "2000"}},
      {"2026-12-21 23:00:00", {"12", "2026"}},  // December: a month, never a year
  };
  for (const auto& c : cases) {
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{","}}) {
      std::vector<std::string> command = {FAKETIME_PROGRAM, c.date, CALGRID_PROGRAM};
      command.insert(command.end(), args.begin(), args.end());
      const Outcome today = RunWith(command, Stream::File, Stream::File, {"TZ=UTC"});
      const Outcome given = RunWith(Calgrid(c.sameAs), Stream::File, Stream::File);
      EXPECT_EQ(today.exitStatus, 0) << c.date;
      EXPECT_EQ(today.out, given.out) << c.date;
      EXPECT_EQ(today.out.size(), 8U * 22U) << c.date;
    }
  }
}

TEST(Today, TheDateIsLocal) {
  // 23:30 on 31 January in UTC is already 1 February east of it.
  const std::vector<std::string> command = {FAKETIME_PROGRAM, "2024-01-31 23:30:00 UTC",
                                            CALGRID_PROGRAM};
  const Outcome east = RunWith(command, Stream::File, Stream::File, {"TZ=JST-9"});
  EXPECT_EQ(east.out.substr(0, 20), "   February 2024    ");
  const Outcome west = RunWith(command, Stream::File, Stream::File, {"TZ=UTC"});
  EXPECT_EQ(west.out.substr(0, 20), "    January 2024    ");
}

}  // namespace
