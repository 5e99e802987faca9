#include <windows.h>

#include "platform/monotonic.h"

uint64_t platform_monotonic_ms() { return GetTickCount64(); }
