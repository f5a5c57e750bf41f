// The POSIX host: the arguments as the command tail, the local date from the clock and TZ,
// standard output written whole, and messages on whichever of the two streams is a terminal.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <span>

#include "arguments.h"
#include "host.h"
#include "terminal_text.h"

namespace calgrid {
namespace {

// A 32-bit clock runs out at 2038-01-19 03:14:07 UTC and then reads as 1901 or 1969, so a build
// that would show the wrong month then must fail now. The build asks a 32-bit glibc for its
// 64-bit time (_TIME_BITS=64 with _FILE_OFFSET_BITS=64, glibc 2.34 and later).
static_assert(sizeof(std::time_t) * CHAR_BIT >= 64, "std::time_t must hold at least 64 bits");

// Writes everything, through interrupted, short and would-block writes; returns 0 or errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return EIO;  // no progress and no reason: retrying could spin for ever
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking stream someone else opened: wait until the reader has made room.
      pollfd ready{fd, POLLOUT, 0};
      int polled = 0;
      do {
        polled = poll(&ready, 1, -1);
      } while (polled < 0 && errno == EINTR);
      // Any other failure would come back on every try: the write ends with it.
      if (polled < 0) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

ConsoleChannel FindConsoleChannel() {
  if (isatty(STDOUT_FILENO) != 0) return {STDOUT_FILENO, true};
  if (isatty(STDERR_FILENO) != 0) return {STDERR_FILENO, true};
  return {-1, false};
}

TextBuffer ReadCommandTail(int argc, const char* const* argv) {
  if (argc < 2) return {};
  return CommandTailFromArguments(std::span(argv + 1, static_cast<std::size_t>(argc - 1)));
}

CivilDate ReadLocalDate() {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not read TZ (glibc's reads it only once per process): tzset makes it.
  tzset();
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TextBuffer WriteStandardOutput(std::string_view bytes) {
  // A reader that has gone must show up as EPIPE here, and a file-size limit as EFBIG, rather
  // than end the program by a signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  const int error = WriteAll(STDOUT_FILENO, bytes);
  // A closed pipe, or a socket whose reader closed it (EPIPE) or reset it (ECONNRESET).
  if (error == 0 || error == EPIPE || error == ECONNRESET) return {};
  return MakeText(std::strerror(error));
}

void WriteConsoleLine(const ConsoleChannel& channel, std::string_view message) {
  if (!channel.present) return;
  TextBuffer line = ReserveText(MostShownPerByte * message.size() + 1);
  AppendShownText(line, message);
  AppendText(line, "\n");  // the terminal's own line discipline adds the carriage return
  WriteAll(static_cast<int>(channel.handle), line.View());
}

}  // namespace calgrid
