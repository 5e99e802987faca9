#pragma once
#include <cstdint>

// Real wall-clock sleep; it never moves the settable clock.
void platform_sleep_ms(uint32_t ms);

// Returns after at least min_ms. Where the system can wait on the window's input and the
// frames' sockets together, it waits on until one of them stirs or max_ms have passed, so
// that an idle window wakes seldom; elsewhere it sleeps min_ms.
void platform_wait_for_news(uint32_t min_ms, uint32_t max_ms);
