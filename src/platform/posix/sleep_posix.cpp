#include "platform/sleep.h"

#include <errno.h>
#include <time.h>

void platform_sleep_ms(uint32_t ms) {
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

// The window's events come through SDL and the sockets through each subsystem's own poll,
// with nothing here to wait on both: the frame keeps its pace.
void platform_wait_for_news(uint32_t min_ms, uint32_t) { platform_sleep_ms(min_ms); }
