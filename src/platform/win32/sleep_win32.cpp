#include <windows.h>

#include "platform/sleep.h"

void platform_sleep_ms(uint32_t ms) { Sleep(ms); }
