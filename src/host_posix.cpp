// The POSIX host: the arguments as the command tail, the local date from the clock and TZ,
// standard output written whole, and messages on whichever of the two streams is a terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include "arguments.h"
#include "fixed_text.h"
#include "host.h"
#include "terminal_text.h"
#include "zone_file.h"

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

// Joins up to three parts into path; false if they do not fit. Unused on a system whose C
// library's zone rules are not followed here (macOS, the BSDs).
[[maybe_unused]] bool JoinPath(std::span<char> path, std::string_view a, std::string_view b = {},
                               std::string_view c = {}) {
  if (a.size() + b.size() + c.size() >= path.size()) return false;
  char* end = std::copy(a.begin(), a.end(), path.data());
  end = std::copy(b.begin(), b.end(), end);
  end = std::copy(c.begin(), c.end(), end);
  *end = '\0';
  return true;
}

// The zone file at path, if it is one that the C library would read; -1 if none is there.
// Opened without blocking, so that a FIFO with no writer or a terminal holds nothing up; what
// is not a regular file is the C library's own business, as is one it cannot map (empty). No
// O_CLOEXEC: the program starts nothing, and musl would spend an fcntl on it.
[[maybe_unused]] int OpenZoneFile(const char* path, std::uint64_t& size) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    size = static_cast<std::uint64_t>(status.st_size);
    return fd;
  }
  close(fd);
  return -1;
}

// The zone file that the C library will read the local time from, found by that library's
// own rules, opened; -1 when it reads none. glibc: TZ unset means /etc/localtime, an empty TZ
// "Universal", a leading ':' is dropped, and a name not starting '/' is looked up under TZDIR
// (else /usr/share/zoneinfo). musl: TZ unset means /etc/localtime, an empty TZ none, a
// leading ':' is dropped, a name starting '/' or '.' is a path, and any other of at most
// NAME_MAX bytes without a '.' is looked for in three directories, the first file there kept.
int FindZoneFile(std::uint64_t& size) {
  std::array<char, PATH_MAX> path{};
  const char* zone = std::getenv("TZ");
#if defined(__GLIBC__)
  if (zone == nullptr) zone = "/etc/localtime";
  if (*zone == '\0') zone = "Universal";
  if (*zone == ':') ++zone;
  if (*zone == '\0') return -1;
  if (*zone == '/') return OpenZoneFile(zone, size);
  const char* directory = std::getenv("TZDIR");
  if (directory == nullptr || *directory == '\0') directory = "/usr/share/zoneinfo";
  return JoinPath(path, directory, "/", zone) ? OpenZoneFile(path.data(), size) : -1;
#elif defined(__linux__)
  if (zone == nullptr) zone = "/etc/localtime";
  if (*zone == ':') ++zone;
  if (*zone == '\0') return -1;
  if (*zone == '/' || *zone == '.') return OpenZoneFile(zone, size);
  const std::string_view name = zone;
  if (name.size() > NAME_MAX || name.find('.') != std::string_view::npos) return -1;
  for (const char* directory : {"/usr/share/zoneinfo/", "/share/zoneinfo/", "/etc/zoneinfo/"}) {
    if (!JoinPath(path, directory, name)) continue;
    const int fd = OpenZoneFile(path.data(), size);
    if (fd >= 0 && size > 0) return fd;
    if (fd >= 0) close(fd);
  }
  return -1;
#else
  // Another system's C library has rules of its own, and is trusted with its files.
  static_cast<void>(zone);
  static_cast<void>(path.size());
  static_cast<void>(size);
  return -1;
#endif
}

// The largest zone file read; tzdata's largest is under 6 KiB.
constexpr std::size_t MostZoneFileBytes = 16384;

// Whether the C library would read a zone file that does not hold what its headers claim (or
// one too large to be checked).
bool ZoneFileIsUnsound() {
  std::uint64_t size = 0;
  const int fd = FindZoneFile(size);
  if (fd < 0) return false;
  static std::array<unsigned char, MostZoneFileBytes + 1> bytes;
  std::size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + length, bytes.size() - length);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
    if (got > 0) length += static_cast<std::size_t>(got);
  }
  close(fd);
  if (length > MostZoneFileBytes) return true;
  return !ZoneFileOffset(std::span(bytes.data(), length), std::time(nullptr)).has_value();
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
  std::tm local{};
  if (ZoneFileIsUnsound()) {
    // The C library would trust the file's counts and might read past its end: the date in
    // UTC, as for any zone that cannot be read.
    if (gmtime_r(&now, &local) == nullptr) local = std::tm{};
  } else {
    // localtime_r need not read TZ (glibc's reads it only once per process): tzset makes it.
    tzset();
    if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  }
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
