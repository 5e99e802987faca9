/*
 * Reads the system clock, once as broken-down local time and once as whole seconds since 1970 in
 * UTC, each with optional milliseconds.
 */
#include <windows.h>

#include "platform/local_time.h"

bool local_time_now(std::tm* out, int* millis) {
  *out = std::tm{};
  SYSTEMTIME now;
  GetLocalTime(&now);
  // std::tm counts years from 1900 and months from zero, so March 2024 becomes 124 and 2.
  out->tm_year = now.wYear - 1900;
  out->tm_mon = now.wMonth - 1;
  out->tm_mday = now.wDay;
  out->tm_wday = now.wDayOfWeek;
  out->tm_hour = now.wHour;
  out->tm_min = now.wMinute;
  out->tm_sec = now.wSecond;
  out->tm_isdst = -1;
  if (millis) *millis = now.wMilliseconds;
  return true;
}

int64_t wall_clock_second(int* millis) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;  // 100 ns since 1601
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  const uint64_t kTicksPerSecond = 10000000ULL;
  const uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
  // A remainder of 1234567 ticks is 123 ms.
  if (millis) *millis = static_cast<int>(ticks.QuadPart % kTicksPerSecond / 10000);
  return static_cast<int64_t>(ticks.QuadPart / kTicksPerSecond - kSecondsFrom1601To1970);
}
