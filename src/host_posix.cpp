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
#include <optional>
#include <span>
#include <string_view>

#include "arguments.h"
#include "fixed_text.h"
#include "host.h"
#include "terminal_text.h"
#include "zone_file.h"
#include "zone_rule.h"

// POSIX has the program declare the environment itself: not every system's headers do
// (macOS's have no environ), and one declaration more is the same one where they do.
extern "C" char** environ;  // NOLINT(readability-redundant-declaration): see above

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

// The zone: found by one rule set on every C library, read once into memory of the program's
// own, and turned into an offset here, so that no C library's reader (nor its crashes, nor
// its differences from one CPU to another) decides the date. The rules, as the manual gives
// them:
//   TZ unset                  the file /etc/localtime
//   TZ empty                  UTC, as glibc and musl read it
//   a leading ':'             dropped; what follows is read by the rules below
//   starting with '/'         the file at that path
//   any other                 the file of that name under /usr/share/zoneinfo (TZDIR is not
//                             read), if the name has no ".." part and is at most NAME_MAX bytes
//   no file answers           the text as a TZ rule
// A file "answers" when it opens and is a regular file; from then on it alone decides. A file
// or rule that is not sound gives the offset 0: the date in UTC.
constexpr std::string_view DefaultZoneFile = "/etc/localtime";
constexpr std::string_view ZoneDirectory = "/usr/share/zoneinfo/";

// The largest zone file read: four times tzdata's largest (under 6 KiB). A larger one is not
// sound. The storage lives as long as the program, untouched where no file fills it, and is no
// part of the stack.
constexpr std::size_t MostZoneFileBytes = 24576;
std::array<unsigned char, MostZoneFileBytes> zoneFileBytes;

// Where a name's file lies: the zone directory, then the name and a NUL, which fit when the
// name is no longer than a file name may be.
using ZonePath = std::array<char, ZoneDirectory.size() + NAME_MAX + 1>;
constexpr ZonePath ZoneDirectoryPath() noexcept {
  ZonePath path{};
  std::copy(ZoneDirectory.begin(), ZoneDirectory.end(), path.begin());
  return path;
}
// The directory written when the program is built; a run adds the name after it.
constinit ZonePath zonePath = ZoneDirectoryPath();

// TZ's text, and whether it climbs out of the zone directory as a name: a part is "..". Both
// found in one pass over the C string, which measures it, and copies what fits of it to
// after the zone directory in path, with no second pass over it for that.
struct ZoneName {
  std::string_view text;
  bool climbs;
};
constexpr ZoneName ReadZoneName(const char* zone, ZonePath& path) {
  bool climbs = false;
  std::size_t i = 0;
  for (; zone[i] != '\0'; ++i) {
    // ".." from a part's start (the name's, or a '/') to its end (the name's, or a '/'); a
    // byte after a '.' is at worst the NUL that ends the text.
    if (zone[i] == '.' && zone[i + 1] == '.' && (i == 0 || zone[i - 1] == '/') &&
        (zone[i + 2] == '\0' || zone[i + 2] == '/')) {
      climbs = true;
    }
    if (i < NAME_MAX) path[ZoneDirectory.size() + i] = zone[i];
  }
  if (i <= NAME_MAX) path[ZoneDirectory.size() + i] = '\0';
  return {{zone, i}, climbs};
}

// Whether a name under the zone directory stays in it: no part is "..", and it is no longer
// than one file name may be (so that ReadZoneName wrote the whole of it to the path).
constexpr bool StaysInZoneDirectory(const ZoneName& name) {
  return !name.climbs && !name.text.empty() && name.text.size() <= NAME_MAX;
}
constexpr bool StaysInZoneDirectory(const char* name) {
  ZonePath path = ZoneDirectoryPath();
  const ZoneName read = ReadZoneName(name, path);
  return StaysInZoneDirectory(read) &&
         std::string_view(path.data() + ZoneDirectory.size()) == std::string_view(name);
}
static_assert(StaysInZoneDirectory("Europe/London") && StaysInZoneDirectory("..x/y..") &&
              StaysInZoneDirectory("a/.../b") && StaysInZoneDirectory("a..") &&
              StaysInZoneDirectory("a/.b/c.") && !StaysInZoneDirectory("../etc/passwd") &&
              !StaysInZoneDirectory("a/../../b") && !StaysInZoneDirectory("a/..") &&
              !StaysInZoneDirectory("..") && !StaysInZoneDirectory(""));

// What came of looking for a zone file.
enum class ZoneFile { Absent, Read, Unsound };

// Opens the file at path if it is a regular one, without waiting on a FIFO or a terminal and
// without making it the controlling terminal, and reads it whole into zoneFileBytes: one open,
// one fstat, one read. openat, since musl's open spends an fcntl on O_CLOEXEC for kernels
// that ignore it.
ZoneFile ReadZoneFile(const char* path, std::size_t& length) {
  const int fd = openat(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ZoneFile::Absent;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return ZoneFile::Absent;
  }
  ZoneFile result = ZoneFile::Unsound;
  if (status.st_size > 0 && static_cast<std::uint64_t>(status.st_size) <= MostZoneFileBytes) {
    // The size when opened: a file that grows meanwhile is read as it was, one that shrinks is
    // cut short, and its counts then tell.
    const auto size = static_cast<std::size_t>(status.st_size);
    length = 0;
    while (length < size) {
      const ssize_t got = read(fd, zoneFileBytes.data() + length, size - length);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
      if (got > 0) length += static_cast<std::size_t>(got);
    }
    result = ZoneFile::Read;
  }
  close(fd);
  return result;
}

// TZ's value, as getenv gives it (the first entry), or null: looked for by its three bytes
// where getenv measures and compares the name for each entry, some 180 instructions a run.
const char* ZoneVariable() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* text = *entry;
    if (text[0] == 'T' && text[1] == 'Z' && text[2] == '=') return text + 3;
  }
  return nullptr;
}

// The UTC offset at now in seconds east, by the rules above; 0 where nothing sound answers.
std::int32_t ZoneOffsetAt(std::int64_t now) {
  const char* zone = ZoneVariable();
  if (zone == nullptr) zone = DefaultZoneFile.data();
  if (*zone == '\0') return 0;
  if (*zone == ':') ++zone;
  std::size_t length = 0;
  ZoneFile file = ZoneFile::Absent;
  ZoneName name{};  // measured only where it is needed: a path is opened as it is
  if (*zone == '/') {
    file = ReadZoneFile(zone, length);
    if (file == ZoneFile::Absent) name = ReadZoneName(zone, zonePath);
  } else {
    name = ReadZoneName(zone, zonePath);
    if (StaysInZoneDirectory(name)) file = ReadZoneFile(zonePath.data(), length);
  }
  std::optional<std::int32_t> offset;
  switch (file) {
    case ZoneFile::Read:
      offset = ZoneFileOffset(std::span(zoneFileBytes.data(), length), now);
      break;
    case ZoneFile::Absent:
      offset = ZoneRuleOffset(name.text, now);
      break;
    case ZoneFile::Unsound:
      break;
  }
  return offset.value_or(0);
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
  // The C library gives the clock alone; the zone and the calendar are the program's own.
  const std::int64_t now = std::time(nullptr);
  std::int64_t local = 0;
  if (__builtin_add_overflow(now, ZoneOffsetAt(now), &local)) local = now;
  return CivilDateAt(local);
}

std::string_view WriteStandardOutput(std::span<const std::string_view> pieces) {
  // A reader that has gone must show up as EPIPE here, and a file-size limit as EFBIG, rather
  // than end the program by a signal. Blocked, either signal waits unseen until the program
  // ends, and the write fails as it would were the signal ignored: one system call for both,
  // where ignoring takes one each (and musl's signal() wrapper around it).
  sigset_t deferred;
  sigemptyset(&deferred);
  sigaddset(&deferred, SIGPIPE);
  sigaddset(&deferred, SIGXFSZ);
  static_cast<void>(sigprocmask(SIG_BLOCK, &deferred, nullptr));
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
