/* pin_clock: preloaded into every process of a run that reads today's date, it moves the
 * real-time clock by CALGRID_PIN_SHIFT seconds (the pinned moment less the real one, worked out
 * once by the check, so that every process of the run sees the same clock, running on). The
 * monotonic clocks keep the real time, and so does the Wine server: one server serves every
 * Wine start in the prefix, pinned or not, and a server whose clock disagrees with its clients'
 * turns their time-outs into hangs or instant failures. Built once for each process width a run
 * starts; 32-bit Wine reads the clock through the 64-bit-time entry points (__clock_gettime64),
 * which are pinned here beside the plain ones. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

static long long Shift(void) {
  static int known;
  static long long shift;
  if (!known) {
    const char* text = getenv("CALGRID_PIN_SHIFT");
    if (text != NULL && strncmp(program_invocation_short_name, "wineserver", 10) != 0) {
      shift = strtoll(text, NULL, 10);
    }
    known = 1;
  }
  return shift;
}

static int Pinned(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

static void* Next(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  static int (*real)(clockid_t, struct timespec*);
  if (real == NULL) real = (int (*)(clockid_t, struct timespec*))Next("clock_gettime");
  int status = real(clock, now);
  if (status == 0 && Pinned(clock)) now->tv_sec += (time_t)Shift();
  return status;
}

int gettimeofday(struct timeval* now, void* zone) {
  static int (*real)(struct timeval*, void*);
  if (real == NULL) real = (int (*)(struct timeval*, void*))Next("gettimeofday");
  int status = real(now, zone);
  if (status == 0) now->tv_sec += (time_t)Shift();
  return status;
}

time_t time(time_t* out) {
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return (time_t)-1;
  if (out != NULL) *out = now.tv_sec;
  return now.tv_sec;
}

#if defined(__i386__)
/* glibc's 64-bit-time layouts on a 32-bit system. */
struct Timespec64 {
  int64_t seconds;
  int32_t nanoseconds;
  int32_t padding;
};
struct Timeval64 {
  int64_t seconds;
  int64_t microseconds;
};

int __clock_gettime64(clockid_t clock, struct Timespec64* now) {
  static int (*real)(clockid_t, struct Timespec64*);
  if (real == NULL) real = (int (*)(clockid_t, struct Timespec64*))Next("__clock_gettime64");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  int status = real(clock, now);
  if (status == 0 && Pinned(clock)) now->seconds += Shift();
  return status;
}

int __gettimeofday64(struct Timeval64* now, void* zone) {
  static int (*real)(struct Timeval64*, void*);
  if (real == NULL) real = (int (*)(struct Timeval64*, void*))Next("__gettimeofday64");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  int status = real(now, zone);
  if (status == 0 && now != NULL) now->seconds += Shift();
  return status;
}

int64_t __time64(int64_t* out) {
  struct Timespec64 now;
  if (__clock_gettime64(CLOCK_REALTIME, &now) != 0) return -1;
  if (out != NULL) *out = now.seconds;
  return now.seconds;
}
#endif
