#include "harness.h"

#include <arpa/inet.h>
#include <elf.h>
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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace calgrid::end_to_end {
namespace {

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

// Waits, for at most a minute, until the program sleeps in one of the calls and stays there; false
// if it ended first or never got there. A call that takes a moment also sleeps in it (an open
// that waits for the disk, or a sanitizer's runtime reading /proc on a busy machine), so only a
// sleep that lasts counts as waiting: one that is still there a quarter of a second on, which
// a call that the program only has to finish never takes. Under a wrapper the program is the
// wrapper itself (valgrind, an emulator, which make the host call on its behalf) or one of its
// descendants.
bool WaitUntilSleepingIn(pid_t child, std::span<const long> calls) {
  using Clock = std::chrono::steady_clock;
  constexpr auto Lasting = std::chrono::milliseconds(250);
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  bool asleep = false;
  Clock::time_point asleepSince{};
  while (Clock::now() < deadline) {
    if (HasEnded(child)) return false;
    const std::vector<pid_t> tree = ProcessTree(child);
    if (std::any_of(tree.begin(), tree.end(),
                    [&](pid_t pid) { return IsSleepingIn(pid, calls); })) {
      if (!asleep) asleepSince = Clock::now();
      asleep = true;
      if (Clock::now() - asleepSince >= Lasting) return true;
    } else {
      asleep = false;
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

// One run of a command, as the harness lays it out before the program starts and keeps it
// while the program runs.
struct Run {
  Placed out;
  Placed err;
  int idleInput[2] = {-1, -1};  // an idle standard input's pipe, when the options ask for one
  int terminal = -1;            // the harness's side of the program's pseudo-terminal
  pid_t child = -1;
};

// Lays out the standard streams that the program will find; false, the failure added, if it
// cannot.
bool SetUpRun(Run& run, Stream out, Stream err, const Options& options) {
  const char* failure = "cannot set up the streams";
  if (!StreamSetUps[static_cast<std::size_t>(out)](run.out, options.outputHolds, failure) ||
      !StreamSetUps[static_cast<std::size_t>(err)](run.err, {}, failure)) {
    ADD_FAILURE() << failure << ": " << std::strerror(errno);
    return false;
  }
  if (options.input == Input::IdlePipe && pipe2(run.idleInput, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot set up the streams: " << std::strerror(errno);
    return false;
  }
  return true;
}

// The program's environment: the options' own, then what this process has less what they unset.
std::vector<std::string> ProgramEnvironment(const Options& options) {
  std::vector<std::string> environment = options.environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end()) {
      environment.emplace_back(entry);
    }
  }
  return environment;
}

// In the child: the limits, streams and zone files that the options name, then the program.
// What fails goes back through startError as the step (0: the start itself, 1: the binding)
// and its errno.
[[noreturn]] void StartInChild(const Run& run, char* const argv[], char* const envp[],
                               const Options& options, int startError) {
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
      dup2(run.idleInput[0], STDIN_FILENO);
      break;
    case Input::Terminal:
      break;
  }
  Place(run.out, STDOUT_FILENO);
  Place(run.err, STDERR_FILENO);
  CloseOthersOnStart();
  int failed[2] = {1, 0};  // the step, then its errno
  if (BindInOwnNamespace(options)) {
    execvpe(argv[0], argv, envp);  // a wrapper may be named by PATH
    failed[0] = 0;
  }
  failed[1] = errno;
  _exit(write(startError, failed, sizeof failed) == sizeof failed ? 127 : 126);
}

// Starts command (argv[0] first) on a pseudo-terminal of its own, with the streams laid out;
// false, the failure added, if no child was made. A child that cannot start the program is
// reported too, and still waited for.
bool StartRun(Run& run, const std::vector<std::string>& command, const Options& options) {
  std::vector<std::string> environment = ProgramEnvironment(options);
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
  if (pipe2(startError, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot set up the streams: " << std::strerror(errno);
    return false;
  }
  run.child = forkpty(&run.terminal, nullptr, nullptr, nullptr);
  if (run.child == 0) StartInChild(run, argv.data(), envp.data(), options, startError[1]);
  if (run.idleInput[0] >= 0) close(run.idleInput[0]);
  // The program's ends are its own now; the harness keeps only what it reads.
  for (Placed* placed : {&run.out, &run.err}) {
    std::erase_if(placed->owned, [&](int fd) {
      if (fd == placed->read) return false;
      close(fd);
      return true;
    });
  }
  close(startError[1]);
  int failed[2] = {0, 0};
  while (run.child > 0 && read(startError[0], failed, sizeof failed) < 0 && errno == EINTR) {
  }
  close(startError[0]);
  if (failed[1] != 0) {
    ADD_FAILURE() << (failed[0] == 0 ? "cannot start " + std::string(argv[0])
                                     : std::string("cannot bind the zone files in a namespace"))
                  << ": " << std::strerror(failed[1]);
  }
  if (run.child < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return false;
  }
  return true;
}

// Meets the program with what the options and streams ask for while it runs (a full pipe, a
// hang-up, an end when it waits to read), reads what it writes until it ends, and reaps it.
Outcome DrainRun(Run& run, const Options& options) {
  Outcome outcome;
  std::string drainedOut;
  std::string drainedErr;
  // The path under test runs only if the program meets the full pipe and waits for room.
  if ((run.out.waitFull || run.err.waitFull) && !WaitUntilWaitingToWrite(run.child)) {
    ADD_FAILURE() << "the program did not wait for the full pipe";
  }
  // A terminal hangs up while the program waits for it to take the rest.
  for (Placed* placed : {&run.out, &run.err}) {
    if (placed->hangUp < 0) continue;
    if (!WaitUntilWaitingToWrite(run.child)) {
      ADD_FAILURE() << "the program did not fill the terminal";
    }
    close(placed->hangUp);
  }
  if (options.hangUpTerminal) {
    if (!WaitUntilWaitingToWrite(run.child)) {
      ADD_FAILURE() << "the program did not fill the terminal";
    }
    close(run.terminal);
    run.terminal = -1;
  }
  if (options.stopIfWaitingToRead && WaitUntilSleepingIn(run.child, ReadingCalls)) {
    kill(run.child, SIGKILL);
    outcome.stoppedWaiting = true;
  }
  std::vector<std::pair<int, std::string*>> sources;
  if (run.terminal >= 0) sources.emplace_back(run.terminal, &outcome.terminal);
  if (run.out.read >= 0) sources.emplace_back(run.out.read, &drainedOut);
  if (run.err.read >= 0) sources.emplace_back(run.err.read, &drainedErr);
  Drain(sources);
  int wstatus = 0;
  waitpid(run.child, &wstatus, 0);
  if (run.terminal >= 0) close(run.terminal);
  if (run.idleInput[1] >= 0) close(run.idleInput[1]);
  outcome.exitStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  outcome.out = (run.out.file.empty() ? "" : ReadFile(run.out.file)) + run.out.before + drainedOut;
  outcome.err = (run.err.file.empty() ? "" : ReadFile(run.err.file)) + drainedErr;
  return outcome;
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

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

int ShrinkPipe(int fd) {
  fcntl(fd, F_SETPIPE_SZ, static_cast<int>(sysconf(_SC_PAGESIZE)));
  return fcntl(fd, F_GETPIPE_SZ);
}

std::string TemporaryDirectory() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? named : "/tmp";
}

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

Outcome RunWith(const std::vector<std::string>& command, Stream out, Stream err,
                const Options& options) {
  Run run;
  if (!SetUpRun(run, out, err, options) || !StartRun(run, command, options)) return {};
  return DrainRun(run, options);
}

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

bool WrapperWritesFiles() {
  const char* wrapper = std::getenv("CALGRID_TEST_WRAPPER");
  return wrapper != nullptr && std::string_view(wrapper).find("valgrind") != std::string_view::npos;
}

std::vector<std::string> Calgrid(const std::vector<std::string>& args) {
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), args.begin(), args.end());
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

bool ProgramIsStatic() {
  const std::string image = ReadFile(ProgramCommand().back());
  if (image.size() < EI_NIDENT || image.compare(0, SELFMAG, ELFMAG) != 0) return false;
  const bool wide = image[EI_CLASS] == ELFCLASS64;
  const bool big = image[EI_DATA] == ELFDATA2MSB;
  // A field of the program's byte order, read whatever this machine's is; 0 past the end.
  const auto number = [&](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    if (at > image.size() || size > image.size() - at) return value;
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(image[at + (big ? i : size - 1 - i)]);
      value = value << 8 | byte;
    }
    return value;
  };
  const auto field = [&](std::size_t wideAt, std::size_t wideSize, std::size_t narrowAt,
                         std::size_t narrowSize) {
    return wide ? number(wideAt, wideSize) : number(narrowAt, narrowSize);
  };
  const std::uint64_t table = field(offsetof(Elf64_Ehdr, e_phoff), sizeof(Elf64_Ehdr::e_phoff),
                                    offsetof(Elf32_Ehdr, e_phoff), sizeof(Elf32_Ehdr::e_phoff));
  const std::uint64_t entrySize =
      field(offsetof(Elf64_Ehdr, e_phentsize), sizeof(Elf64_Ehdr::e_phentsize),
            offsetof(Elf32_Ehdr, e_phentsize), sizeof(Elf32_Ehdr::e_phentsize));
  const std::uint64_t entries = field(offsetof(Elf64_Ehdr, e_phnum), sizeof(Elf64_Ehdr::e_phnum),
                                      offsetof(Elf32_Ehdr, e_phnum), sizeof(Elf32_Ehdr::e_phnum));
  for (std::uint64_t i = 0; i < entries; ++i) {
    const auto entry = static_cast<std::size_t>(table + i * entrySize);
    const std::uint64_t type =
        field(entry + offsetof(Elf64_Phdr, p_type), sizeof(Elf64_Phdr::p_type),
              entry + offsetof(Elf32_Phdr, p_type), sizeof(Elf32_Phdr::p_type));
    if (type == PT_INTERP) return false;
  }
  return true;
}

}  // namespace calgrid::end_to_end
