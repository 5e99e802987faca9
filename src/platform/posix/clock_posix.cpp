/*
 * Turns the monotonic clock's seconds and nanoseconds into whole milliseconds, rounded down.
 */
#include <time.h>

#include "platform/monotonic.h"

uint64_t platform_monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
