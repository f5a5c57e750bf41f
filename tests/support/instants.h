// Instants for the zone tests, made with <chrono>'s civil calendar rather than our own, so that
// a fault in the program's day count cannot hide in the test's.
// Example: At(2026y / 3 / 29, 1h) is 1 h UTC on 29 March 2026, in seconds since 1970.
#pragma once

#include <chrono>
#include <cstdint>

namespace calgrid {

constexpr std::int64_t At(std::chrono::year_month_day date,
                          std::chrono::seconds time = std::chrono::seconds{0}) {
  return (std::chrono::sys_days{date}.time_since_epoch() + time).count();
}

}  // namespace calgrid
