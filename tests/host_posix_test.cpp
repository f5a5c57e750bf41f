// The POSIX host, in process: the local date follows TZ as it is when the date is read, a
// write that must wait for room but cannot ends with the reason instead of trying for ever, and
// a message goes out whole, however much longer it is as shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host.h"

namespace calgrid {
namespace {

CivilDate UtcDateAt(std::chrono::system_clock::time_point instant) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(instant)};
  return {static_cast<int>(date.year()), static_cast<std::int32_t>(unsigned(date.month())),
          static_cast<std::int32_t>(unsigned(date.day()))};
}

bool operator==(const CivilDate& a, const CivilDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST(LocalDate, FollowsTheTimeZoneSetWhenItIsRead) {
  // Zones 14 hours east and 12 hours west of UTC lie 26 hours apart, so they are never on the
  // same date: reading the one with the rules of the other shows. The oracle is the UTC date
  // of the instant moved by the zone's offset, taken before and after the read.
  const struct {
    const char* zone;
    std::chrono::hours offset;
  } cases[] = {
      {"UTC0", std::chrono::hours(0)},
      {"<+14>-14", std::chrono::hours(14)},
      {"<-12>12", std::chrono::hours(-12)},
      {"UTC0", std::chrono::hours(0)},
  };
  const char* saved = std::getenv("TZ");
  const std::string savedZone = saved != nullptr ? saved : "";
  for (const auto& c : cases) {
    ASSERT_EQ(setenv("TZ", c.zone, 1), 0);
    const auto before = UtcDateAt(std::chrono::system_clock::now() + c.offset);
    const CivilDate read = ReadLocalDate();
    const auto after = UtcDateAt(std::chrono::system_clock::now() + c.offset);
    EXPECT_TRUE(read == before || read == after)
        << c.zone << ": read " << read.year << "-" << read.month << "-" << read.day << ", expected "
        << before.year << "-" << before.month << "-" << before.day;
  }
  if (saved != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

TEST(StandardOutput, AWaitThatCannotBeMadeEndsTheWriteWithItsReason) {
  // Standard output is a full non-blocking pipe, so the write must wait for room; with no
  // descriptors allowed, poll fails with EINVAL every time. The child reports what the write
  // gave, or is stopped by the alarm if the write keeps trying.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    int full[2];
    if (pipe(full) != 0) _exit(10);
    fcntl(full[1], F_SETFL, fcntl(full[1], F_GETFL) | O_NONBLOCK);
    const char chunk[512] = {};
    while (write(full[1], chunk, sizeof chunk) > 0) {
    }
    if (dup2(full[1], STDOUT_FILENO) < 0) _exit(11);
    rlimit none{};
    if (getrlimit(RLIMIT_NOFILE, &none) != 0) _exit(12);
    none.rlim_cur = 0;
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(13);
    alarm(20);
    const std::string_view calendar = "the calendar";
    const std::string_view reason = WriteStandardOutput(std::span(&calendar, 1));
    if (write(report[1], reason.data(), reason.size()) < 0) _exit(14);
    _exit(0);
  }
  close(report[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n = 0; (n = read(report[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) reason.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(reason, std::strerror(EINVAL));
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ConsoleLine, AMessageGoesOutWholeHoweverMuchShowingItLengthensIt) {
  // A lone C1 byte (CSI) shows as four characters, the most that any byte takes, and ESC as
  // two. The channel is a pipe here, read back as a terminal would be sent it.
  const struct {
    std::string message;
    std::string sent;
  } cases[] = {
      {"Bad number - x", "Bad number - x\n"},
      {"Bad number - " + Repeated("\x9b", 1000), "Bad number - " + Repeated("M-^[", 1000) + "\n"},
      {Repeated("\x1b", 1000), Repeated("^[", 1000) + "\n"},
      // Nothing but four-character bytes: the line needs all of its four a byte, and the line end.
      {Repeated("\x9b", 1000), Repeated("M-^[", 1000) + "\n"},
      {"\x9b", "M-^[\n"},
  };
  for (const auto& c : cases) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    WriteConsoleLine({channel[1], true}, {c.message, {}});
    close(channel[1]);
    std::string sent;
    char buffer[4096];
    for (ssize_t n = 0; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
      sent.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    EXPECT_EQ(sent, c.sent) << c.message.substr(0, 20);
  }
}

}  // namespace
}  // namespace calgrid
