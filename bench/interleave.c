/* interleave RUNS A... -- B... [-- C...]...: starts the programs in turn, each standard output to
 * /dev/null, RUNS rounds, and prints one line a round, "time T1 T2 ...", each program's wall time
 * in microseconds; then 31 lines "peak P1 P2 ...", each program's peak resident memory in KiB.
 * Taking turns makes a busy moment of a shared machine fall on every program alike, and the order
 * within a round is shuffled afresh (from a fixed seed), so that no program always comes first or
 * always follows the same one. Compare within a round: the ratio of two programs' times in one
 * round is what a slow spell of the machine cannot move, and its median over the rounds is the
 * figure.
 *
 * The programs get interleave's own environment: run it under `env -i` for a fixed one.
 *
 * Peak memory is read separately, from /proc/PID/status (VmHWM) while the traced program stops
 * on its way out: the kernel carries the spawner's own high-water mark across exec into the
 * child's rusage, so ru_maxrss would report the spawner rather than the program. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_PROGRAMS = 8, PEAK_READINGS = 31 };

static double run_once(char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) {
    perror(argv[0]);
    exit(2);
  }
  int status;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s did not exit with status 0\n", argv[0]);
    exit(2);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

static long peak_rss_kib(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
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
  return peak;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: interleave RUNS A... -- B... [-- C...]...\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  char** programs[MAX_PROGRAMS];
  int count = 0;
  programs[count++] = argv + 2;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      if (count == MAX_PROGRAMS || i + 1 == argc) return 2;
      programs[count++] = argv + i + 1;
    }
  }
  if (count < 2 || runs < 1) return 2;
  double times[MAX_PROGRAMS];
  int order[MAX_PROGRAMS];
  for (int p = 0; p < count; ++p) order[p] = p;
  unsigned seed = 12345u;
  for (int round = 0; round < runs; ++round) {
    for (int k = count - 1; k > 0; --k) { /* Fisher and Yates, by a linear congruential draw */
      seed = seed * 1103515245u + 12345u;
      const int j = (int)((seed >> 16) % (unsigned)(k + 1));
      const int swap = order[k];
      order[k] = order[j];
      order[j] = swap;
    }
    for (int k = 0; k < count; ++k) times[order[k]] = run_once(programs[order[k]]);
    printf("time");
    for (int p = 0; p < count; ++p) printf(" %.1f", times[p]);
    printf("\n");
  }
  /* One reading of the peak moves in steps with where the kernel happens to map the stack and
   * the program's pages (fault-around reads whole windows), so there are many readings, taken in
   * turns like the times. */
  for (int reading = 0; reading < PEAK_READINGS; ++reading) {
    printf("peak");
    for (int p = 0; p < count; ++p) printf(" %ld", peak_rss_kib(programs[p]));
    printf("\n");
  }
  return 0;
}
