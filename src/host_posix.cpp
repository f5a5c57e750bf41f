// The POSIX host: the arguments as the command tail, the local date from the clock and TZ,
// standard output written whole, and messages on whichever of the two streams is a terminal.
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <span>

#include "arguments.h"
#include "fixed_text.h"
#include "host.h"
#include "terminal_text.h"

namespace calgrid {
namespace {

// A 32-bit clock runs out at 2038-01-19 03:14:07 UTC and then reads as 1901 or 1969, so a build
// that would show the wrong month then must fail now. The build asks a 32-bit glibc for its
// 64-bit time (_TIME_BITS=64 with _FILE_OFFSET_BITS=64, glibc 2.34 and later).
static_assert(sizeof(std::time_t) * CHAR_BIT >= 64, "std::time_t must hold at least 64 bits");

// The most pieces a write takes: the view before a typed year, the year, the view after it.
constexpr std::size_t MostPieces = 3;

// A non-blocking stream someone else opened: waits until the reader has made room; 0 or errno.
int WaitForRoom(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  int polled = 0;
  do {
    polled = poll(&ready, 1, -1);
  } while (polled < 0 && errno == EINTR);
  // Any other failure would come back on every try: the write ends with it.
  return polled < 0 ? errno : 0;
}

// Takes done bytes off the pieces from next on; gives the first piece not yet written whole.
std::size_t SkipWritten(std::span<iovec> pieces, std::size_t next, std::size_t done) {
  while (next < pieces.size() && done >= pieces[next].iov_len) done -= pieces[next++].iov_len;
  if (next < pieces.size()) {
    pieces[next].iov_base = static_cast<char*>(pieces[next].iov_base) + done;
    pieces[next].iov_len -= done;
  }
  return next;
}

// Writes every piece, in order, through interrupted, short and would-block writes: with write(2)
// while one piece is left, with writev(2) while more are; returns 0 or errno.
int WriteAll(int fd, std::span<const std::string_view> pieces) {
  std::array<iovec, MostPieces> vector{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    if (piece.empty() || count == vector.size()) continue;
    // writev only reads through iov_base, which POSIX declares without const.
    vector[count++] = {const_cast<char*>(piece.data()), piece.size()};  // NOLINT
  }
  std::size_t next = 0;  // the first piece not yet written whole
  while (next < count) {
    const ssize_t written = count - next == 1
                                ? write(fd, vector[next].iov_base, vector[next].iov_len)
                                : writev(fd, &vector[next], static_cast<int>(count - next));
    if (written > 0) {
      next = SkipWritten(std::span(vector).first(count), next, static_cast<std::size_t>(written));
    } else if (written == 0) {
      return EIO;  // no progress and no reason: retrying could spin for ever
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int error = WaitForRoom(fd);
      if (error != 0) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  return WriteAll(fd, std::span(&bytes, 1));
}

}  // namespace

ConsoleChannel FindConsoleChannel() {
  if (isatty(STDOUT_FILENO) != 0) return {STDOUT_FILENO, true};
  if (isatty(STDERR_FILENO) != 0) return {STDERR_FILENO, true};
  return {-1, false};
}

CommandFields ReadCommandFields(int argc, const char* const* argv) {
  if (argc < 2) return {};
  return FieldsOfArguments(std::span(argv + 1, static_cast<std::size_t>(argc - 1)));
}

CivilDate ReadLocalDate() {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not read TZ (glibc's reads it only once per process): tzset makes it.
  tzset();
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string_view WriteStandardOutput(std::span<const std::string_view> pieces) {
  // A reader that has gone must show up as EPIPE here, and a file-size limit as EFBIG, rather
  // than end the program by a signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  const int error = WriteAll(STDOUT_FILENO, pieces);
  // A closed pipe, or a socket whose reader closed it (EPIPE) or reset it (ECONNRESET).
  if (error == 0 || error == EPIPE || error == ECONNRESET) return {};
  return std::strerror(error);
}

void WriteConsoleLine(const ConsoleChannel& channel, const ConsoleMessage& message) {
  if (!channel.present) return;
  const int fd = static_cast<int>(channel.handle);
  // Each part is shown a character at a time into the line, which goes out whenever it could
  // not take the next one: a field of any length costs the same storage. A failed write leaves
  // nobody to tell, and the run's status already says what it must.
  FixedText<4096> line;
  const auto show = [&](std::string_view shown) {
    if (line.Room() < shown.size()) {
      WriteAll(fd, line.View());
      line.size = 0;
    }
    AppendText(line, shown);
  };
  ShowControlCharacters(message.lead, show);
  ShowControlCharacters(message.detail, show);
  show("\n");  // the terminal's own line discipline adds the carriage return
  WriteAll(fd, line.View());
}

}  // namespace calgrid
