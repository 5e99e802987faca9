#pragma once
#include <cstdint>

// The system's monotonic milliseconds (any start); clock.cpp builds clock_ms on it.
uint64_t platform_monotonic_ms();
