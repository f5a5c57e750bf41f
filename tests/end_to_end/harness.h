// The end-to-end tests' harness: the built program, run as a user runs it, with standard output
// to a file, a pipe, a socket or a terminal, standard error to a file or a terminal, a reader
// that has gone, a full device, a closed stream, a file-size limit, a terminal that hangs up,
// and zone files bound over the system's in a mount namespace of the child's own. Each child
// gets a pseudo-terminal as its controlling terminal so that what reaches the screen can be
// read back.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

namespace calgrid::end_to_end {

enum class Stream {
  Terminal,     // left on the pseudo-terminal
  File,         // a fresh file, read back afterwards
  Pipe,         // a pipe, read back as the program writes
  GonePipe,     // a pipe whose reader closed before the program started
  SlowPipe,     // a full non-blocking pipe of one page, read only once the program waits on it
  Full,         // /dev/full
  Closed,       // no such descriptor at all
  HungUp,       // a terminal whose other side has closed (EIO)
  HangsUp,      // a terminal whose other side closes once the program waits to write to it
  Socket,       // a TCP connection on the loopback, read back as the program writes
  ResetSocket,  // a TCP connection whose reader reset it before the program started
};

struct Outcome {
  int exitStatus = -1;
  std::string out;              // what a File or Pipe standard output received
  std::string err;              // what a File standard error received
  std::string terminal;         // what reached the terminal
  bool stoppedWaiting = false;  // killed while it waited to open or read a stream
};

enum class Input {
  Null,      // /dev/null
  Closed,    // no such descriptor at all
  IdlePipe,  // a pipe whose writer stays open and writes nothing
  Terminal,  // the pseudo-terminal, on which nobody types
};

struct Options {
  std::vector<std::string> environment = {};  // before the inherited one, so it wins
  std::vector<std::string> unset = {};        // names left out of the inherited environment
  Input input = Input::Null;
  std::optional<rlim_t> fileSizeLimit = {};      // RLIMIT_FSIZE, in bytes
  std::optional<rlim_t> addressSpaceLimit = {};  // RLIMIT_AS, in bytes
  std::optional<rlim_t> descriptorLimit = {};    // RLIMIT_NOFILE
  std::string outputHolds = {};  // a File standard output holds these bytes and is appended to
  // Files bound over /etc/localtime and /usr/share/zoneinfo in a mount namespace of the
  // program's own, so that the machine's stay as they are.
  std::string localtime = {};
  std::string zoneDirectory = {};
  bool hangUpTerminal = false;       // the terminal hangs up once the program waits to write
  bool stopIfWaitingToRead = false;  // ended once seen waiting to open or read a stream
};

std::string ReadFile(const std::string& path);

// The smallest pipe the system gives, in bytes: a page. A write larger than this can only be
// written in part, whoever reads the other end and however fast.
int ShrinkPipe(int fd);

// Where the harness's scratch files go: TMPDIR, as for any program, else /tmp.
std::string TemporaryDirectory();

// Whether this process may make a mount namespace of its own (as root, or with CAP_SYS_ADMIN).
bool CanBindInOwnNamespace();

// Runs command (argv[0] first) with the given standard output and error.
Outcome RunWith(const std::vector<std::string>& command, Stream out, Stream err,
                const Options& options = {});

// How to start the program: CALGRID_TEST_PROGRAM, when set, names another build of it (the
// shipped static one, or one for another CPU), and CALGRID_TEST_WRAPPER is a command put
// before it (valgrind, or an emulator), its words separated by blanks.
std::vector<std::string> ProgramCommand();

// valgrind writes files of its own as it starts (its copy of the command line, in TMPDIR), so a
// file-size limit of 0 ends it before the program has begun.
bool WrapperWritesFiles();

std::vector<std::string> Calgrid(const std::vector<std::string>& args);

// The C library's words for the error, as the program says them after "Write error - ".
std::string Reason(int error);

// The C library of the program under test ("glibc", "musl"), as the helper that gives Reason
// names it.
const std::string& ProgramCLibrary();

// Whether the program under test names no dynamic loader (an ELF program without PT_INTERP).
bool ProgramIsStatic();

// May 2012 as the program writes it to a file.
inline const std::string May2012 =
    "      May 2012      \r\n"
    " S  M Tu  W Th  F  S\r\n"
    "       1  2  3  4  5\r\n"
    " 6  7  8  9 10 11 12\r\n"
    "13 14 15 16 17 18 19\r\n"
    "20 21 22 23 24 25 26\r\n"
    "27 28 29 30 31      \r\n"
    "                    \r\n";

}  // namespace calgrid::end_to_end
