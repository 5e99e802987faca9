#pragma once
#include <cstddef>

// Fills buf with n bytes from the operating system's random source. Returns true on
// success; false (buf contents undefined) when the source could not deliver.
bool platform_random_bytes(void* buf, size_t n);
