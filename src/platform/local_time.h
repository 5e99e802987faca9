#pragma once
#include <cstdint>
#include <ctime>

// The wall-clock time in the local zone, with the milliseconds of the second; false when
// the system cannot tell (then *out is zeroed).
bool local_time_now(std::tm* out, int* millis);

// The wall clock's whole seconds since 1970, for telling when a shown clock's second turns:
// cheap enough for every frame (the C library's time() looks up the time zone on some
// systems, Wine's for one). millis, when given, gets the milliseconds into that second.
int64_t wall_clock_second(int* millis = nullptr);
