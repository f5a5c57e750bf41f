/* interleave RUNS A... -- B...: starts A and B alternately RUNS times each, standard output to
 * /dev/null, and prints for each its median wall time in microseconds, then its peak resident
 * memory in KiB. Alternating makes a busy moment of a shared machine fall on both alike.
 *
 * Peak memory is read separately, from /proc/PID/status (VmHWM) while the traced program stops
 * on its way out: the kernel carries the spawner's own high-water mark across exec into the
 * child's rusage, so ru_maxrss would report the spawner rather than the program. Both figures
 * are medians of interleaved runs. */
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

extern char **environ;

static double run_once(char **argv) {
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

static long peak_rss_kib(char **argv) {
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
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, pid, NULL, NULL);
  long peak = -1;
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      char path[64], line[256];
      snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
      FILE *file = fopen(path, "r");
      while (file != NULL && fgets(line, sizeof line, file) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) peak = strtol(line + 6, NULL, 10);
      }
      if (file != NULL) fclose(file);
    }
    ptrace(PTRACE_CONT, pid, NULL, NULL);
  }
  return peak;
}

enum { PEAK_READINGS = 31 };

static int by_value(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: interleave RUNS A... -- B...\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  char **a = argv + 2, **b = NULL;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      b = argv + i + 1;
    }
  }
  if (b == NULL || *b == NULL || runs < 1) return 2;
  double *ta = malloc(sizeof(double) * (size_t)runs), *tb = malloc(sizeof(double) * (size_t)runs);
  for (int i = 0; i < runs; ++i) {
    ta[i] = run_once(a);
    tb[i] = run_once(b);
  }
  qsort(ta, (size_t)runs, sizeof(double), by_value);
  qsort(tb, (size_t)runs, sizeof(double), by_value);
  /* One reading of the peak moves in 64 KiB steps with where the kernel happens to map the
   * stack and the program's pages (fault-around reads whole windows), so take the median of
   * interleaved readings, like the times. */
  double ma[PEAK_READINGS], mb[PEAK_READINGS];
  for (int i = 0; i < PEAK_READINGS; ++i) {
    ma[i] = (double)peak_rss_kib(a);
    mb[i] = (double)peak_rss_kib(b);
  }
  qsort(ma, PEAK_READINGS, sizeof(double), by_value);
  qsort(mb, PEAK_READINGS, sizeof(double), by_value);
  printf("%.1f %.1f %.0f %.0f\n", ta[runs / 2], tb[runs / 2], ma[PEAK_READINGS / 2],
         mb[PEAK_READINGS / 2]);
  return 0;
}
