/*
 * Formats a message, masks it and prints it while a console is attached.
 */
#include <cstdarg>
#include <cstdio>

#include "app/app_state.h"
#include "app/text_mask.h"
#include "app/console_print.h"

void console_print(const char* fmt, ...) {
  if (!g_app.console_attached) return;
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // Runs after formatting, so inserted arguments are masked too.
  text_mask_controls(text, true);
  std::fputs(text, stdout);
  std::fflush(stdout);
}
