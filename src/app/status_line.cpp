/*
 * Formats each status into one shared buffer, cut at 255 characters, then requests a redraw and
 * passes the observer that buffer, which the next call overwrites.
 */
#include "app/status_line.h"
#include "app/redraw.h"

#include <cstdarg>
#include <cstdio>

char g_status_line[256] = "READY.";

namespace {
StatusObserver g_status_observer = nullptr;
}

void status_set(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(g_status_line, sizeof g_status_line, fmt, ap);
  va_end(ap);
  redraw_request();
  if (g_status_observer) g_status_observer(g_status_line);
}

void status_set_observer(StatusObserver observer) { g_status_observer = observer; }
