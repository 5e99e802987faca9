/*
 * Counts milliseconds from program start, or from a fake time once one is set.
 */
#include <windows.h>

#include "platform/clock.h"

namespace {
bool g_fake = false;
uint32_t g_fake_now = 1;

uint64_t monotonic_ms() { return GetTickCount64(); }

const uint64_t g_start = monotonic_ms();
}  // namespace

uint32_t clock_ms() {
  uint32_t now = g_fake ? g_fake_now : static_cast<uint32_t>(monotonic_ms() - g_start + 1);
  // The 32-bit count wraps after about 49.7 days; 0 becomes 1.
  return now == 0 ? 1 : now;
}

void clock_set_fake(uint32_t now_ms) {
  g_fake = true;
  g_fake_now = now_ms;
}

void clock_advance_fake(uint32_t delta_ms) {
  g_fake = true;
  g_fake_now += delta_ms;
}

void clock_use_real() { g_fake = false; }
