/*
 * Turns text into a 64-bit value that cannot overflow, which callers then narrow to 32 bits by
 * clamping instead of wrapping.
 */
#include "lobby/lobby_numbers.h"

namespace {
constexpr int64_t kSaturated = 100000000000000000LL;  // 10^17: one more digit still fits
}

bool scan_signed_decimal(const char** p, int64_t* value) {
  const char* q = *p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  int64_t v = 0;
  for (; *q >= '0' && *q <= '9'; ++q) {
    // Digits past the limit are still consumed, so *p ends after the whole number; v stays below
    // 10^18, so negating it cannot overflow.
    if (v < kSaturated) v = v * 10 + (*q - '0');
  }
  *value = negative ? -v : v;
  *p = q;
  return true;
}

int32_t clamp_to_int32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
