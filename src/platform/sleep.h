#pragma once
#include <cstdint>

// Real wall-clock sleep; it never moves the settable clock.
void platform_sleep_ms(uint32_t ms);
