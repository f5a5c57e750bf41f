/* fail_start: preloaded into every Linux process of a harness run, it makes Wine's start of a
 * program fail the way a busy machine can make it fail: the new process's loader ends before it
 * has signed in with the Wine server, before a line of the program has run. The process it
 * stops is one that a Windows parent started (Wine hands such a loader WINESERVERSOCKET) whose
 * command line names CALGRID_FAIL_START_OF as its program; it stops as long as the file
 * CALGRID_FAIL_STARTS holds a count above 0, which each stop lowers by one. Built once for each
 * process width a run starts. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

/* Whether this process's command line has the word, alone, after the loader's own name. */
static int Names(const char* program) {
  char line[8192];
  const int fd = open("/proc/self/cmdline", O_RDONLY);
  if (fd < 0) return 0;
  const ssize_t got = read(fd, line, sizeof line - 1);
  close(fd);
  if (got <= 0) return 0;
  line[got] = '\0';
  for (const char* word = line + strlen(line) + 1; word < line + got; word += strlen(word) + 1) {
    if (strcmp(word, program) == 0) return 1;
  }
  return 0;
}

/* One start fewer to fail, when any are left: 1 if this one is to fail. */
static int TakeOne(const char* path) {
  const int fd = open(path, O_RDWR);
  if (fd < 0) return 0;
  flock(fd, LOCK_EX);
  char text[32] = {0};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  const long left = got > 0 ? strtol(text, NULL, 10) : 0;
  if (left > 0) {
    const int length = snprintf(text, sizeof text, "%ld\n", left - 1);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, (size_t)length, 0) != length) {
      close(fd);
      return 0;
    }
  }
  close(fd);
  return left > 0;
}

__attribute__((constructor)) static void FailStart(void) {
  const char* program = getenv("CALGRID_FAIL_START_OF");
  const char* count = getenv("CALGRID_FAIL_STARTS");
  if (program == NULL || count == NULL || getenv("WINESERVERSOCKET") == NULL) return;
  if (Names(program) && TakeOne(count)) _exit(1);
}
