// The built program, run as a user runs it: standard output to a file, a pipe, a socket or a
// terminal, standard error to a file or a terminal, a reader that has gone, a full device, a
// closed stream, a file-size limit, a terminal that hangs up, pinned dates, and zone files of
// every kind, bound over the system's in a mount namespace of the child's own. Each child gets
// a pseudo-terminal as its controlling terminal so that what reaches the screen can be read
// back.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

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

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Reads each descriptor to its end (end of file, or EIO once a terminal's last user has gone),
// all at once, so that no writer can block on a full one while another is being read.
void Drain(std::vector<std::pair<int, std::string*>> sources) {
  while (!sources.empty()) {
    std::vector<pollfd> ready;
    for (const auto& source : sources) ready.push_back({source.first, POLLIN, 0});
    if (poll(ready.data(), ready.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = ready.size(); i-- > 0;) {
      if (ready[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(ready[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sources[i].second->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

// The smallest pipe the system gives, in bytes: a page. A write larger than this can only be
// written in part, whoever reads the other end and however fast.
int ShrinkPipe(int fd) {
  fcntl(fd, F_SETPIPE_SZ, static_cast<int>(sysconf(_SC_PAGESIZE)));
  return fcntl(fd, F_GETPIPE_SZ);
}

// Bytes that fill a pipe before the program writes to it.
std::string FillNonBlocking(int fd) {
  ShrinkPipe(fd);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string filler;
  const std::string chunk(512, 'f');
  for (;;) {
    const ssize_t n = write(fd, chunk.data(), chunk.size());
    if (n <= 0) return filler;
    filler.append(chunk, 0, static_cast<std::size_t>(n));
  }
}

// Whether the process has ended, without reaping it.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// The process and all that it started, as the kernel lists them.
std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    std::error_code ignored;
    const std::string tasks = "/proc/" + std::to_string(tree[i]) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
      std::istringstream children(ReadFile(task.path() / "children"));
      for (pid_t child = 0; children >> child;) tree.push_back(child);
    }
  }
  return tree;
}

// The calls in which a program sleeps until a stream takes bytes.
constexpr std::array WritingCalls = {
#ifdef SYS_poll
    static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
    static_cast<long>(SYS_select),
#endif
#ifdef SYS_epoll_wait
    static_cast<long>(SYS_epoll_wait),
#endif
    static_cast<long>(SYS_ppoll),       static_cast<long>(SYS_pselect6),
    static_cast<long>(SYS_epoll_pwait), static_cast<long>(SYS_write),
    static_cast<long>(SYS_writev),      static_cast<long>(SYS_pwrite64),
};

// The calls in which a program sleeps until a stream can be opened or has bytes to read.
constexpr std::array ReadingCalls = {
#ifdef SYS_open
    static_cast<long>(SYS_open),
#endif
    static_cast<long>(SYS_openat), static_cast<long>(SYS_read),
    static_cast<long>(SYS_readv),  static_cast<long>(SYS_pread64),
};

// Whether the process sleeps in one of the calls.
bool IsSleepingIn(pid_t pid, std::span<const long> calls) {
  const std::string proc = "/proc/" + std::to_string(pid);
  // The state follows the command name, which is in parentheses and may hold anything.
  const std::string stat = ReadFile(proc + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos || stat.compare(nameEnd, 3, ") S") != 0) return false;
  long call = -1;
  std::istringstream(ReadFile(proc + "/syscall")) >> call;
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Waits, for at most a minute, until the program sleeps in one of the calls; false if it ended
// first or never got there. Under a wrapper the program is the wrapper itself (valgrind, an
// emulator, which make the host call on its behalf) or one of its descendants.
bool WaitUntilSleepingIn(pid_t child, std::span<const long> calls) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (HasEnded(child)) return false;
    const std::vector<pid_t> tree = ProcessTree(child);
    if (std::any_of(tree.begin(), tree.end(),
                    [&](pid_t pid) { return IsSleepingIn(pid, calls); })) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool WaitUntilWaitingToWrite(pid_t child) {
  return WaitUntilSleepingIn(child, WritingCalls);
}

// A TCP connection on the loopback: the reading end first, then the writing end.
bool ConnectOnLoopback(int ends[2]) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  ends[1] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool connected = listener >= 0 && ends[1] >= 0 && bind(listener, any, length) == 0 &&
                         listen(listener, 1) == 0 && getsockname(listener, any, &length) == 0 &&
                         connect(ends[1], any, length) == 0;
  ends[0] = connected ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (listener >= 0) close(listener);
  return ends[0] >= 0;
}

// The reader resets the connection (a close with a zero linger time sends RST, not FIN), and
// the writing end is seen to have taken the reset in before the program gets it.
bool ResetByReader(int ends[2]) {
  const linger abort{1, 0};
  if (setsockopt(ends[0], SOL_SOCKET, SO_LINGER, &abort, sizeof abort) != 0) return false;
  close(ends[0]);
  pollfd reset{ends[1], POLLOUT, 0};
  return poll(&reset, 1, 10'000) == 1 && (reset.revents & POLLERR) != 0;
}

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

// Where the harness's scratch files go: TMPDIR, as for any program, else /tmp.
std::string TemporaryDirectory() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? named : "/tmp";
}

// One of the program's standard streams as the harness lays it out: the descriptor put in its
// place, what the harness reads while the program runs, and what it reads back afterwards.
struct Placed {
  int given = -1;          // becomes the program's descriptor; -1: the terminal stays there
  bool closed = false;     // the program has no such descriptor at all
  int read = -1;           // drained as the program writes
  std::string file;        // read back once it has ended, then removed
  std::string before;      // what the stream held before the program wrote to it
  bool waitFull = false;   // the program must be seen waiting for room before it is read
  int hangUp = -1;         // closed once the program waits to write, which hangs the terminal up
  std::vector<int> owned;  // the harness's descriptors, closed after the run

  Placed() = default;
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;
  ~Placed() {
    for (const int fd : owned) close(fd);
    if (!file.empty()) unlink(file.c_str());
  }
  int Own(int fd) {
    if (fd >= 0) owned.push_back(fd);
    return fd;
  }
};

// Lays out one kind of stream; false (with errno set, or the reason in failure) if it cannot.
using SetUp = bool (*)(Placed& placed, const std::string& holds, const char*& failure);

bool SetUpFile(Placed& placed, const std::string& holds, const char*& failure) {
  std::string path = TemporaryDirectory() + "/calgrid-stream-XXXXXX";
  const int fd = placed.Own(mkstemp(path.data()));
  if (fd < 0) return false;
  placed.file = path;
  placed.given = fd;
  if (holds.empty()) return true;
  failure = "cannot fill the output file";
  if (write(fd, holds.data(), holds.size()) != static_cast<ssize_t>(holds.size())) return false;
  placed.given = placed.Own(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));  // as >>
  return placed.given >= 0;
}

bool SetUpPipe(Placed& placed, const std::string&, const char*&) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  placed.read = placed.Own(ends[0]);
  placed.given = placed.Own(ends[1]);
  return true;
}

bool SetUpGonePipe(Placed& placed, const std::string& holds, const char*& failure) {
  if (!SetUpPipe(placed, holds, failure)) return false;
  placed.read = -1;  // its reader closes before the program starts
  close(placed.owned.front());
  placed.owned.erase(placed.owned.begin());
  return true;
}

bool SetUpSlowPipe(Placed& placed, const std::string& holds, const char*& failure) {
  if (!SetUpPipe(placed, holds, failure)) return false;
  placed.before = FillNonBlocking(placed.given);
  placed.waitFull = true;
  return true;
}

bool SetUpFull(Placed& placed, const std::string&, const char*&) {
  placed.given = placed.Own(open("/dev/full", O_WRONLY | O_CLOEXEC));
  return placed.given >= 0;
}

bool SetUpClosed(Placed& placed, const std::string&, const char*&) {
  placed.closed = true;
  return true;
}

bool SetUpTerminal(Placed&, const std::string&, const char*&) {
  return true;
}

bool SetUpHungUp(Placed& placed, const std::string&, const char*& failure) {
  failure = "cannot open a terminal";
  int gone = -1;
  int kept = -1;
  if (openpty(&gone, &kept, nullptr, nullptr, nullptr) != 0) return false;
  close(gone);  // the side the program writes to stays; the other has closed
  placed.given = placed.Own(kept);
  return true;
}

bool SetUpHangsUp(Placed& placed, const std::string&, const char*& failure) {
  failure = "cannot open a terminal";
  int other = -1;
  int kept = -1;
  if (openpty(&other, &kept, nullptr, nullptr, nullptr) != 0) return false;
  placed.hangUp = other;  // not read: the program fills it and waits
  placed.given = placed.Own(kept);
  return true;
}

bool SetUpSocket(Placed& placed, const std::string&, const char*& failure) {
  failure = "cannot connect on the loopback";
  int ends[2] = {-1, -1};
  const bool connected = ConnectOnLoopback(ends);
  placed.read = placed.Own(ends[0]);
  placed.given = placed.Own(ends[1]);
  return connected;
}

bool SetUpResetSocket(Placed& placed, const std::string& holds, const char*& failure) {
  if (!SetUpSocket(placed, holds, failure)) return false;
  failure = "the connection was not reset";
  int ends[2] = {placed.read, placed.given};
  placed.owned.erase(placed.owned.begin());  // ResetByReader closes the reading end
  placed.read = -1;
  return ResetByReader(ends);
}

// How each kind of stream is laid out, in the order of Stream.
constexpr std::array<SetUp, 11> StreamSetUps = {
    SetUpTerminal, SetUpFile,   SetUpPipe,    SetUpGonePipe, SetUpSlowPipe,    SetUpFull,
    SetUpClosed,   SetUpHungUp, SetUpHangsUp, SetUpSocket,   SetUpResetSocket,
};
static_assert(StreamSetUps.size() == static_cast<std::size_t>(Stream::ResetSocket) + 1);

// Puts the stream where the program will find it, in the child.
void Place(const Placed& placed, int target) {
  if (placed.closed) {
    close(target);
  } else if (placed.given >= 0) {
    dup2(placed.given, target);
  }
}

// Every descriptor above standard error closes when the program starts. The kernel lists them
// (close_range, or /proc/self/fd where that call is missing), so none is left open by chance
// however many the test runner had.
void CloseOthersOnStart() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  std::vector<int> open;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    open.push_back(std::atoi(entry.path().filename().c_str()));
  }
  for (const int fd : open) {
    if (fd > STDERR_FILENO) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

// Binds the files that the options name over the machine's, in a mount namespace of the
// calling process's own whose mounts do not propagate back; false with errno if it cannot.
bool BindInOwnNamespace(const Options& options) {
  if (options.localtime.empty() && options.zoneDirectory.empty()) return true;
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return false;
  }
  const auto bind = [](const std::string& from, const char* over) {
    return from.empty() || mount(from.c_str(), over, nullptr, MS_BIND, nullptr) == 0;
  };
  return bind(options.localtime, "/etc/localtime") &&
         bind(options.zoneDirectory, "/usr/share/zoneinfo");
}

// Whether this process may make a mount namespace of its own (as root, or with CAP_SYS_ADMIN).
bool CanBindInOwnNamespace() {
  static const bool can = [] {
    const pid_t child = fork();
    if (child == 0) {
      _exit(unshare(CLONE_NEWNS) == 0 &&
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                ? 0
                : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }();
  return can;
}

// Runs command (argv[0] first) with the given standard output and error.
Outcome RunWith(const std::vector<std::string>& command, Stream out, Stream err,
                const Options& options = {}) {
  Placed placedOut;
  Placed placedErr;
  const char* failure = "cannot set up the streams";
  if (!StreamSetUps[static_cast<std::size_t>(out)](placedOut, options.outputHolds, failure) ||
      !StreamSetUps[static_cast<std::size_t>(err)](placedErr, {}, failure)) {
    ADD_FAILURE() << failure << ": " << std::strerror(errno);
    return {};
  }

  std::vector<std::string> environment = options.environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end()) {
      environment.emplace_back(entry);
    }
  }
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A child that cannot start the program sends the step that failed and its errno back
  // through this pipe, which a successful execve closes unread.
  int startError[2];
  int idleInput[2] = {-1, -1};
  if (pipe2(startError, O_CLOEXEC) != 0 ||
      (options.input == Input::IdlePipe && pipe2(idleInput, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "cannot set up the streams: " << std::strerror(errno);
    return {};
  }

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    // The test runner may ignore SIGPIPE or SIGXFSZ; the program must cope with the default.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (options.fileSizeLimit.has_value()) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit.has_value()) {
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.descriptorLimit.has_value()) {
      const rlimit limit{*options.descriptorLimit, *options.descriptorLimit};
      setrlimit(RLIMIT_NOFILE, &limit);  // the start-up pipe stays, and closes on execve
    }
    switch (options.input) {
      case Input::Null:
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        break;
      case Input::Closed:
        close(STDIN_FILENO);
        break;
      case Input::IdlePipe:
        dup2(idleInput[0], STDIN_FILENO);
        break;
      case Input::Terminal:
        break;
    }
    Place(placedOut, STDOUT_FILENO);
    Place(placedErr, STDERR_FILENO);
    CloseOthersOnStart();
    int failed[2] = {1, 0};  // the step, then its errno
    if (BindInOwnNamespace(options)) {
      execvpe(argv[0], argv.data(), envp.data());  // a wrapper may be named by PATH
      failed[0] = 0;
    }
    failed[1] = errno;
    _exit(write(startError[1], failed, sizeof failed) == sizeof failed ? 127 : 126);
  }
  if (idleInput[0] >= 0) close(idleInput[0]);
  // The program's ends are its own now; the harness keeps only what it reads.
  for (Placed* placed : {&placedOut, &placedErr}) {
    std::erase_if(placed->owned, [&](int fd) {
      if (fd == placed->read) return false;
      close(fd);
      return true;
    });
  }
  close(startError[1]);
  int failed[2] = {0, 0};
  while (child > 0 && read(startError[0], failed, sizeof failed) < 0 && errno == EINTR) {
  }
  close(startError[0]);
  if (failed[1] != 0) {
    ADD_FAILURE() << (failed[0] == 0 ? "cannot start " + std::string(argv[0])
                                     : std::string("cannot bind the zone files in a namespace"))
                  << ": " << std::strerror(failed[1]);
  }
  Outcome outcome;
  if (child < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return outcome;
  }
  std::string drainedOut;
  std::string drainedErr;
  // The path under test runs only if the program meets the full pipe and waits for room.
  if ((placedOut.waitFull || placedErr.waitFull) && !WaitUntilWaitingToWrite(child)) {
    ADD_FAILURE() << "the program did not wait for the full pipe";
  }
  // A terminal hangs up while the program waits for it to take the rest.
  for (Placed* placed : {&placedOut, &placedErr}) {
    if (placed->hangUp < 0) continue;
    if (!WaitUntilWaitingToWrite(child)) ADD_FAILURE() << "the program did not fill the terminal";
    close(placed->hangUp);
  }
  if (options.hangUpTerminal) {
    if (!WaitUntilWaitingToWrite(child)) ADD_FAILURE() << "the program did not fill the terminal";
    close(terminal);
    terminal = -1;
  }
  if (options.stopIfWaitingToRead && WaitUntilSleepingIn(child, ReadingCalls)) {
    kill(child, SIGKILL);
    outcome.stoppedWaiting = true;
  }
  std::vector<std::pair<int, std::string*>> sources;
  if (terminal >= 0) sources.emplace_back(terminal, &outcome.terminal);
  if (placedOut.read >= 0) sources.emplace_back(placedOut.read, &drainedOut);
  if (placedErr.read >= 0) sources.emplace_back(placedErr.read, &drainedErr);
  Drain(sources);
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  if (terminal >= 0) close(terminal);
  if (idleInput[1] >= 0) close(idleInput[1]);
  outcome.exitStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  outcome.out =
      (placedOut.file.empty() ? "" : ReadFile(placedOut.file)) + placedOut.before + drainedOut;
  outcome.err = (placedErr.file.empty() ? "" : ReadFile(placedErr.file)) + drainedErr;
  return outcome;
}

// How to start the program: CALGRID_TEST_PROGRAM, when set, names another build of it (the
// shipped static one, or one for another CPU), and CALGRID_TEST_WRAPPER is a command put
// before it (valgrind, or an emulator), its words separated by blanks.
std::vector<std::string> ProgramCommand() {
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("CALGRID_TEST_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* program = std::getenv("CALGRID_TEST_PROGRAM");
  command.emplace_back(program != nullptr && *program != '\0' ? program : CALGRID_PROGRAM);
  return command;
}

// valgrind writes files of its own as it starts (its copy of the command line, in TMPDIR), so a
// file-size limit of 0 ends it before the program has begun.
bool WrapperWritesFiles() {
  const char* wrapper = std::getenv("CALGRID_TEST_WRAPPER");
  return wrapper != nullptr && std::string_view(wrapper).find("valgrind") != std::string_view::npos;
}

std::vector<std::string> Calgrid(const std::vector<std::string>& args) {
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// The C library's words for an error, as the program says them after "Write error - ": those of
// the program's own C library, which need not be this harness's (musl's and glibc's differ, EIO
// among them). c_library_reason, built beside the program by the same toolchain, says them, run
// as the program is run (under its wrapper too, an emulator for another CPU). A program installed
// on its own (a distribution's, under its autopkgtest) has none beside it: CALGRID_TEST_REASONS
// then names one built by the same compiler against the same C library.
std::vector<std::string> SupportCommand() {
  std::vector<std::string> command = ProgramCommand();
  const char* named = std::getenv("CALGRID_TEST_REASONS");
  command.back() =
      named != nullptr
          ? std::string(named)
          : (std::filesystem::path(command.back()).parent_path() / "c_library_reason").string();
  return command;
}

std::string Reason(int error) {
  std::vector<std::string> command = SupportCommand();
  command.push_back(std::to_string(error));
  const Outcome said = RunWith(command, Stream::File, Stream::File);
  if (said.exitStatus != 0 || said.out.size() < 2 || said.out.back() != '\n') {
    ADD_FAILURE() << command[command.size() - 2] << " " << error << ": status " << said.exitStatus
                  << ", printed [" << said.out << "]";
    return "(unknown)";
  }
  return said.out.substr(0, said.out.size() - 1);
}

// The C library of the program under test ("glibc", "musl"), as the same helper names it.
const std::string& ProgramCLibrary() {
  static const std::string library = [] {
    std::vector<std::string> command = SupportCommand();
    command.push_back("--c-library");
    std::string said = RunWith(command, Stream::File, Stream::File).out;
    if (!said.empty() && said.back() == '\n') said.pop_back();
    return said;
  }();
  return library;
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

// The program under faketime at a pinned instant, in the given time zone. A sanitized build
// is told not to insist on coming first, since faketime's preload does. faketime reaches only
// a dynamically linked program run natively, so the cases that need it form the suites whose
// names begin with Pinned, which a run against any other program leaves out.
Outcome RunPinned(const char* instant, const char* timeZone,
                  const std::vector<std::string>& args = {}) {
  std::vector<std::string> command = Calgrid(args);
  command.insert(command.begin(), {FAKETIME_PROGRAM, instant});
  return RunWith(command, Stream::File, Stream::File,
                 {{std::string("TZ=") + timeZone, "ASAN_OPTIONS=verify_asan_link_order=0"}});
}

TEST(PinnedToday, NoArgumentsShowTheMonthOfThePinnedLocalDate) {
  const struct {
    const char* instant;
    std::vector<std::string> sameAs;
  } cases[] = {
      {"2024-03-05 12:00:00 UTC", {"3", "2024"}},
      {"2000-01-01 00:30:00 UTC", {"1", "2000"}},
      {"2026-12-21 23:00:00 UTC", {"12", "2026"}},  // December: a month, never a year
  };
  for (const auto& c : cases) {
    const Outcome given = RunWith(Calgrid(c.sameAs), Stream::File, Stream::File);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{","}}) {
      const Outcome today = RunPinned(c.instant, "UTC", args);
      EXPECT_EQ(today.exitStatus, 0) << c.instant;
      EXPECT_EQ(today.out, given.out) << c.instant;
      EXPECT_EQ(today.err, "") << c.instant;
      EXPECT_EQ(today.out.size(), 8U * 22U) << c.instant;
    }
  }
}

TEST(PinnedToday, TheDateIsLocal) {
  // 23:30 on 31 January in UTC is already 1 February east of it.
  const char* instant = "2024-01-31 23:30:00 UTC";
  EXPECT_EQ(RunPinned(instant, "JST-9").out.substr(0, 20), "   February 2024    ");
  EXPECT_EQ(RunPinned(instant, "UTC").out.substr(0, 20), "    January 2024    ");
  // A zone that cannot be read is what the C library makes of it (UTC for glibc): still a month,
  // and no message. Nor does an endless file or a directory hold the program up.
  const std::string utc = RunPinned(instant, "UTC").out;
  for (const char* zone : {":/nonexistent/zone", ":/dev/zero", ":/"}) {
    const Outcome unreadable = RunPinned(instant, zone);
    EXPECT_EQ(unreadable.exitStatus, 0) << zone;
    EXPECT_EQ(unreadable.out, utc) << zone;
    EXPECT_EQ(unreadable.err, "") << zone;
  }
}

// The month and year of the local date at a fixed offset from UTC, as arguments, from the
// standard library's civil calendar rather than the C library's time zone code that the
// program goes through.
std::vector<std::string> LocalMonth(std::chrono::minutes offset) {
  const std::chrono::year_month_day date{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() + offset)};
  return {std::to_string(static_cast<unsigned>(date.month())),
          std::to_string(static_cast<int>(date.year()))};
}

TEST(Today, NoArgumentsShowTheMonthOfTheLocalDate) {
  // Any build, the shipped static one too: the real clock, in zones given by their offset
  // alone (no zone file), from the earliest local time to the latest, and in zone files that
  // cannot be read, which the C library takes for UTC. The month is read on both sides of the
  // run, so one that turns during it is still an answer.
  using namespace std::chrono_literals;
  const struct {
    const char* zone;
    std::chrono::minutes offset;
  } cases[] = {{"UTC0", 0min},       {"<+14>-14", 14h},
               {"<-12>12", -12h},    {"<+0530>-5:30", 5h + 30min},
               {":/dev/zero", 0min},  // endless, and no zone file
               {":/", 0min}};         // a directory
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<std::string> before = LocalMonth(c.offset);
    std::vector<Outcome> runs;
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{","}}) {
      runs.push_back(
          RunWith(Calgrid(args), Stream::File, Stream::File, {{std::string("TZ=") + c.zone}}));
    }
    const std::vector<std::string> after = LocalMonth(c.offset);
    const std::string monthBefore = RunWith(Calgrid(before), Stream::File, Stream::File).out;
    const std::string monthAfter =
        after == before ? monthBefore : RunWith(Calgrid(after), Stream::File, Stream::File).out;
    for (const Outcome& today : runs) {
      EXPECT_EQ(today.exitStatus, 0);
      EXPECT_EQ(today.err, "");
      EXPECT_TRUE(today.out == monthBefore || today.out == monthAfter)
          << today.out << "is neither\n"
          << monthBefore << "nor\n"
          << monthAfter;
    }
  }
}

// A directory of the test's own under TMPDIR, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string name = TemporaryDirectory() + "/calgrid-zone-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string Path() const { return path_.string(); }
  // Writes bytes to the file of that name in it, making its directories; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A zone file whose one type lies offset seconds east of UTC, with an empty rule line. Both
// blocks hold the same, so a reader of either kind takes it. Without transitions each block
// is 54 bytes (the header, then the type at 44 and its abbreviation "FAR" at 50); transitions,
// all to that type and all after 2038, make a file larger than a page.
std::string FixedZone(std::chrono::seconds offset, std::uint32_t transitions = 0) {
  std::string file;
  for (const std::size_t timeBytes : {4U, 8U}) {
    std::string block = "TZif2" + std::string(15, '\0');
    for (const std::uint32_t count : {0U, 0U, 0U, transitions, 1U, 4U}) {
      block.append(4, '\0');
      Put32(block, block.size() - 4, count);
    }
    for (std::uint32_t i = 0; i < transitions; ++i) {
      block.append(timeBytes, '\0');
      const std::uint32_t time = timeBytes == 4 ? 0x7fffffffU - transitions + i : i;
      Put32(block, block.size() - 4, time);
      if (timeBytes == 8) block[block.size() - 6] = 1;  // 2^40 seconds on
    }
    block.append(transitions, '\0');
    block.append(6, '\0');
    Put32(block, block.size() - 6, static_cast<std::uint32_t>(offset.count()));
    block.append("FAR", 4);
    file += block;
  }
  return file + "\n\n";
}

constexpr std::size_t SecondBlock = 54;

// Forty days apart from UTC, a local date is never in UTC's month, whatever the day.
constexpr std::chrono::seconds FarEast = std::chrono::days(40);
constexpr std::chrono::seconds FarWest = -std::chrono::days(40);

// Runs the program with no arguments and checks that it shows the month of the local date at
// offset from UTC, as the standard library's calendar has it on both sides of the run.
void ExpectTodayAt(std::chrono::seconds offset, const Options& options) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(offset);
  const std::vector<std::string> before = LocalMonth(minutes);
  const Outcome today = RunWith(Calgrid({}), Stream::File, Stream::File, options);
  const std::vector<std::string> after = LocalMonth(minutes);
  const std::string monthBefore = RunWith(Calgrid(before), Stream::File, Stream::File).out;
  const std::string monthAfter =
      after == before ? monthBefore : RunWith(Calgrid(after), Stream::File, Stream::File).out;
  EXPECT_EQ(today.exitStatus, 0);
  EXPECT_FALSE(today.stoppedWaiting) << "it waited to read the zone";
  EXPECT_EQ(today.err, "");
  EXPECT_TRUE(today.out == monthBefore || today.out == monthAfter)
      << today.out << "is not\n"
      << monthBefore << "(the month at " << offset.count() << " s from UTC)";
}

// The zone as TZ names it, and the same file as /etc/localtime with TZ unset, in a mount
// namespace of the program's own. CI runs as root and so has both; elsewhere a user who may
// not make a namespace has the first alone.
std::vector<std::pair<std::string, Options>> BothWaysToName(const std::string& file) {
  std::vector<std::pair<std::string, Options>> ways = {{"as TZ", {.environment = {"TZ=:" + file}}}};
  if (CanBindInOwnNamespace()) {
    ways.push_back({"as /etc/localtime", {.unset = {"TZ"}, .localtime = file}});
  } else if (std::getenv("CI") != nullptr) {
    ADD_FAILURE() << "no mount namespace of the test's own to bind /etc/localtime in";
  }
  return ways;
}

TEST(TodayZone, AZoneFileIsReadForTheLocalDate) {
  // The oracle for the cases below: a sound file is taken, east and west, so that a date in
  // UTC there means the file was refused.
  const ScratchDirectory scratch;
  const struct {
    const char* label;
    std::chrono::seconds offset;
    std::uint32_t transitions;
  } zones[] = {{"east", FarEast, 0}, {"west", FarWest, 0}, {"east, 14 KiB", FarEast, 1000}};
  for (const auto& [label, offset, transitions] : zones) {
    const std::string file = scratch.Write(label, FixedZone(offset, transitions));
    for (const auto& [way, options] : BothWaysToName(file)) {
      SCOPED_TRACE(std::string(label) + ", " + way);
      ExpectTodayAt(offset, options);
    }
  }
}

TEST(TodayZone, AZoneFileThatDoesNotHoldWhatItsHeadersClaimGivesTheDateInUtc) {
  // Each is the sound file forty days east with one claim made false; a C library that
  // trusted it would read past its end (the static musl program died of the first).
  std::string reported =
      "TZif2" + std::string(15, '\0') + std::string(24, '\0') + std::string(8, '\0');
  for (const auto& [at, count] : {std::pair{32, 0xffffffU}, std::pair{36, 1U}, std::pair{40, 4U}}) {
    Put32(reported, static_cast<std::size_t>(at), count);
  }
  const struct {
    const char* label;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"the file of the report", [&](std::string& f) { f = reported; }},
      {"counts past the end in the first header", [](std::string& f) { Put32(f, 32, 0xffffff); }},
      {"counts past the end in the second header",
       [](std::string& f) { Put32(f, SecondBlock + 32, 0xffffff); }},
      {"cut just after the first header", [](std::string& f) { f.resize(44); }},
      {"cut just after the second header", [](std::string& f) { f.resize(SecondBlock + 44); }},
      {"an abbreviation that starts past its table",
       [](std::string& f) { f[SecondBlock + 49] = 100; }},
      {"an abbreviation without its NUL",
       [](std::string& f) {
         f[53] = 'X';
         f[SecondBlock + 53] = 'X';
       }},
      {"a rule line that never starts", [](std::string& f) { f[f.size() - 2] = 'X'; }},
  };
  const ScratchDirectory scratch;
  for (const auto& c : cases) {
    std::string bytes = FixedZone(FarEast);
    c.change(bytes);
    const std::string file = scratch.Write("zone", bytes);
    for (const auto& [way, options] : BothWaysToName(file)) {
      SCOPED_TRACE(std::string(c.label) + ", " + way);
      ExpectTodayAt(std::chrono::seconds(0), options);
    }
  }
}

TEST(TodayZone, EachCLibraryFindsAndOpensTheZoneByItsOwnRules) {
  // glibc opens the zone as a file of any kind and waits for a FIFO's writer or a stream's
  // bytes for ever; musl opens it without waiting, takes only a file it can map, and looks a
  // name up only if it is at most 255 bytes and holds no '.'. The zone files are bound over
  // the system's for the run, which both C libraries look in; glibc alone looks in TZDIR.
  const std::string& library = ProgramCLibrary();
  ASSERT_TRUE(library == "glibc" || library == "musl") << library;
  const bool glibc = library == "glibc";
  const ScratchDirectory scratch;
  scratch.Write("zones/Far/East", FixedZone(FarEast));
  std::string unsound = FixedZone(FarEast);
  unsound[53] = unsound[SecondBlock + 53] = 'X';  // no NUL after its abbreviation
  scratch.Write("zones/Far/Unsound", unsound);
  const std::string fifo = scratch.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::optional<std::chrono::seconds> waits = {};
  const struct {
    const char* label;
    std::string zone;
    Input input;
    std::optional<std::chrono::seconds> glibc, musl;  // the offset shown, or none: it waits
    bool inTzdir = false;  // the zones are in TZDIR rather than the system's directory
  } cases[] = {
      {"a name", "Far/East", Input::Null, FarEast, FarEast},
      {"a name in TZDIR", "Far/East", Input::Null, FarEast, std::chrono::seconds(0), true},
      {"an unsound file in TZDIR", "Far/Unsound", Input::Null, std::chrono::seconds(0),
       std::chrono::seconds(0), true},
      {"a name with a '.'", "Far/../Far/East", Input::Null, FarEast, std::chrono::seconds(0)},
      {"a name over 255 bytes", "Far" + std::string(300, '/') + "East", Input::Null, FarEast,
       std::chrono::seconds(0)},
      {"a FIFO with no writer", ":" + fifo, Input::Null, waits, std::chrono::seconds(0)},
      {"/dev/stdin, an idle pipe", "/dev/stdin", Input::IdlePipe, waits, std::chrono::seconds(0)},
      {"/dev/stdin, the terminal", "/dev/stdin", Input::Terminal, waits, std::chrono::seconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool byName = c.zone.front() != ':' && c.zone.front() != '/' && !c.inTzdir;
    if (byName && !CanBindInOwnNamespace()) {
      if (std::getenv("CI") != nullptr) ADD_FAILURE() << "no mount namespace of the test's own";
      continue;
    }
    const Options options{
        .environment = {"TZ=" + c.zone, "TZDIR=" + (c.inTzdir ? scratch.Path() + "/zones" : "")},
        .input = c.input,
        .zoneDirectory = byName ? scratch.Path() + "/zones" : "",
        .stopIfWaitingToRead = true};
    const std::optional<std::chrono::seconds> shown = glibc ? c.glibc : c.musl;
    if (shown.has_value()) {
      ExpectTodayAt(*shown, options);
    } else {
      const Outcome o = RunWith(Calgrid({}), Stream::File, Stream::File, options);
      EXPECT_TRUE(o.stoppedWaiting) << "status " << o.exitStatus;
      EXPECT_EQ(o.out, "");
    }
  }
}

// Whether the program under test names no dynamic loader (an ELF program without PT_INTERP).
bool ProgramIsStatic() {
  const std::string image = ReadFile(ProgramCommand().back());
  if (image.size() < 64 || image.compare(0, 4,
                                         "\x7f"
                                         "ELF") != 0)
    return false;
  const bool wide = image[4] == 2;
  const bool big = image[5] == 2;
  const auto number = [&](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && at + i < image.size(); ++i) {
      const auto byte = static_cast<unsigned char>(image[at + (big ? i : size - 1 - i)]);
      value = value << 8 | byte;
    }
    return value;
  };
  const std::uint64_t table = wide ? number(32, 8) : number(28, 4);
  const std::uint64_t entrySize = number(wide ? 54 : 42, 2);
  const std::uint64_t entries = number(wide ? 56 : 44, 2);
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (number(static_cast<std::size_t>(table + i * entrySize), 4) == 3) return false;  // PT_INTERP
  }
  return true;
}

TEST(ShippedZone, AZoneFileThatCannotBeOpenedGivesTheDateInUtc) {
  // With no descriptor left beside the standard streams, neither the check nor the C library
  // can open the zone file, a sound one forty days east. A dynamic program's loader needs one
  // more for the C library, which the zone file would then get.
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs descriptors";
  if (!ProgramIsStatic()) GTEST_SKIP() << "the program's loader needs a descriptor";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(std::chrono::seconds(0), {.environment = {"TZ=:" + file}, .descriptorLimit = 3});
}

TEST(ShippedZone, AZoneFileThatMuslCannotMapGivesTheDateInUtc) {
  // musl maps the zone file whole; when the address space has no room left for it, the date
  // is in UTC. glibc reads it instead, and its dynamic program needs more room to start.
  if (ProgramCLibrary() != "musl")
    GTEST_SKIP() << "musl maps the zone file; this is " << ProgramCLibrary();
  if (std::getenv("CALGRID_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "a wrapper needs the room";
  const ScratchDirectory scratch;
  const std::string file = scratch.Write("east", FixedZone(FarEast));
  ExpectTodayAt(FarEast, {.environment = {"TZ=:" + file}});
  ExpectTodayAt(std::chrono::seconds(0),
                {.environment = {"TZ=:" + file}, .addressSpaceLimit = 200 * 1024});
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
