#pragma once
#include <ctime>

// The wall-clock time in the local zone, with the milliseconds of the second; false when
// the system cannot tell (then *out is zeroed).
bool local_time_now(std::tm* out, int* millis);
