#pragma once
#include <cstdint>

// The one time source of the program. Every timer stores these millisecond ticks in
// unsigned 32-bit values and compares them by unsigned subtraction; 0 in a time field
// means "never", so the clock itself never reads 0.
uint32_t clock_ms();

// Tests drive timers through a settable clock instead of sleeping.
void clock_set_fake(uint32_t now_ms);
void clock_advance_fake(uint32_t delta_ms);
void clock_use_real();
