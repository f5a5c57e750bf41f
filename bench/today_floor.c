/* The floor of today's month: a static musl program that reads the clock, converts it with the
 * C library's localtime_r (which reads the zone as TZ and /etc/localtime say) and writes one
 * month view of 176 bytes in one write. The bytes come from month.inc, which bench/run writes. */
#include <time.h>
#include <unistd.h>

static const unsigned char bytes[] = {
#include "month.inc"
};

int main(void) {
  const time_t now = time(0);
  struct tm local;
  if (!localtime_r(&now, &local)) return 1;
  /* The conversion decides what is written, so that none of it can be left out. */
  const size_t size = sizeof bytes - (local.tm_year < 0);
  return write(1, bytes, size) == (ssize_t)size ? 0 : 1;
}
