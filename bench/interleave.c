/* interleave [-c CPU] time ROUNDS STARTS A... -- B... [-- C...]...
 *   starts the programs in turn, each standard output to /dev/null, and prints one line a round,
 *   "time T1 T2 ...": for each program, the wall time of STARTS starts of it one after the other,
 *   divided by STARTS, in microseconds. One start (a few hundred microseconds) is shorter than
 *   the clock's and the spawner's own jitter, and than a busy machine's slow spells; many starts
 *   a sample average those out. Taking turns within a round makes a slow spell fall on every
 *   program alike, and the order within a round is shuffled afresh (from a fixed seed), so that
 *   no program always comes first or always follows the same one. Compare within a round: the
 *   ratio of two programs' times in one round is the figure, its median over the rounds the
 *   result. With -c, everything runs on that one processor, so that no program gains a cache
 *   warmed by the one before it elsewhere, or loses one by moving.
 * interleave peak READINGS A... -- B... [-- C...]...
 *   prints a line "fixed P1 P2 ...", each program's peak resident memory in KiB when started with
 *   address-space randomisation turned off, then READINGS lines "peak P1 P2 ..." with it on.
 *
 * The programs get interleave's own environment: run it under `env -i` for a fixed one.
 *
 * Peak memory is the kernel's high-water mark of the program's resident set, VmHWM in
 * /proc/PID/status, read while the traced program stops on its way out (PTRACE_O_TRACEEXIT),
 * when it has touched all it ever will and its memory is still there. getrusage's ru_maxrss
 * cannot stand in for it: the kernel carries the spawner's own high-water mark across exec into
 * the child's, so it would report the spawner rather than a program of 20 KiB. With randomised
 * addresses the peak moves by a page or two from start to start, with where the stack lands
 * against a page boundary; with them fixed it is the same at every start, on any load. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_PROGRAMS = 8 };

static int null_output = -1;

static void usage(void) {
  fprintf(stderr,
          "usage: interleave [-c CPU] time ROUNDS STARTS A... -- B... [-- C...]...\n"
          "       interleave peak READINGS A... -- B... [-- C...]...\n");
  exit(2);
}

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* STARTS starts of one program, one after the other: the mean wall time of one. */
static double time_starts(char** argv, int starts, const posix_spawn_file_actions_t* actions) {
  const double start = now_us();
  for (int i = 0; i < starts; ++i) {
    pid_t pid;
    if (posix_spawn(&pid, argv[0], actions, NULL, argv, environ) != 0) {
      perror(argv[0]);
      exit(2);
    }
    int status;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "%s did not exit with status 0\n", argv[0]);
      exit(2);
    }
  }
  return (now_us() - start) / starts;
}

static long peak_rss_kib(char** argv, int fixed_addresses) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (fixed_addresses && personality(ADDR_NO_RANDOMIZE) == -1) {
      perror("personality");
      _exit(127);
    }
    dup2(null_output, 1);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execve(argv[0], argv, environ);
    _exit(127);
  }
  int status;
  waitpid(pid, &status, 0); /* stopped at exec */
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, pid, NULL, NULL);
  long peak = -1;
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      char path[64], line[256];
      snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
      FILE* file = fopen(path, "r");
      while (file != NULL && fgets(line, sizeof line, file) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) peak = strtol(line + 6, NULL, 10);
      }
      if (file != NULL) fclose(file);
    }
    ptrace(PTRACE_CONT, pid, NULL, NULL);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || peak < 0) {
    fprintf(stderr, "%s: no peak read, or it did not exit with status 0\n", argv[0]);
    exit(2);
  }
  return peak;
}

/* Splits A... -- B... into the programs' argument vectors. */
static int split_programs(int argc, char** argv, char** programs[MAX_PROGRAMS]) {
  int count = 0;
  programs[count++] = argv;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      if (count == MAX_PROGRAMS || i + 1 == argc) usage();
      programs[count++] = argv + i + 1;
    }
  }
  if (count < 2) usage();
  return count;
}

int main(int argc, char** argv) {
  int cpu = -1;
  int next = 1;
  if (argc > 2 && strcmp(argv[1], "-c") == 0) {
    cpu = atoi(argv[2]);
    next = 3;
  }
  if (argc - next < 3) usage();
  null_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_output < 0) {
    perror("/dev/null");
    return 2;
  }
  if (cpu >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET((unsigned)cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
      perror("sched_setaffinity");
      return 2;
    }
  }
  char** programs[MAX_PROGRAMS];

  if (strcmp(argv[next], "peak") == 0) {
    const int readings = atoi(argv[next + 1]);
    const int count = split_programs(argc - next - 2, argv + next + 2, programs);
    if (readings < 1) usage();
    printf("fixed");
    for (int p = 0; p < count; ++p) printf(" %ld", peak_rss_kib(programs[p], 1));
    printf("\n");
    for (int reading = 0; reading < readings; ++reading) {
      printf("peak");
      for (int p = 0; p < count; ++p) printf(" %ld", peak_rss_kib(programs[p], 0));
      printf("\n");
    }
    return 0;
  }

  if (strcmp(argv[next], "time") != 0 || argc - next < 5) usage();
  const int rounds = atoi(argv[next + 1]);
  const int starts = atoi(argv[next + 2]);
  const int count = split_programs(argc - next - 3, argv + next + 3, programs);
  if (rounds < 1 || starts < 1) usage();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null_output, 1);
  double times[MAX_PROGRAMS];
  int order[MAX_PROGRAMS];
  for (int p = 0; p < count; ++p) order[p] = p;
  unsigned seed = 12345u;
  for (int round = 0; round < rounds; ++round) {
    for (int k = count - 1; k > 0; --k) { /* Fisher and Yates, by a linear congruential draw */
      seed = seed * 1103515245u + 12345u;
      const int j = (int)((seed >> 16) % (unsigned)(k + 1));
      const int swap = order[k];
      order[k] = order[j];
      order[j] = swap;
    }
    for (int k = 0; k < count; ++k) {
      times[order[k]] = time_starts(programs[order[k]], starts, &actions);
    }
    printf("time");
    for (int p = 0; p < count; ++p) printf(" %.2f", times[p]);
    printf("\n");
    fflush(stdout);
  }
  posix_spawn_file_actions_destroy(&actions);
  return 0;
}
