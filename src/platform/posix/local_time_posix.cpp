/*
 * Reads the system's wall clock, either as local calendar fields or as whole seconds since 1970,
 * each with optional milliseconds. The outputs are zeroed before the clock is read.
 */
#include <time.h>

#include "platform/local_time.h"

bool local_time_now(std::tm* out, int* millis) {
  *out = std::tm{};
  if (millis) *millis = 0;
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !localtime_r(&ts.tv_sec, out)) return false;
  // Rounds down: 987654321 ns gives 987, so the result stays within 0 to 999.
  if (millis) *millis = static_cast<int>(ts.tv_nsec / 1000000L);
  return true;
}

int64_t wall_clock_second(int* millis) {
  timespec ts{};
  if (millis) *millis = 0;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  if (millis) *millis = static_cast<int>(ts.tv_nsec / 1000000L);
  return static_cast<int64_t>(ts.tv_sec);
}
