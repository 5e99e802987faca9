#include "ui/status_bar.h"

#include <cstdio>
#include <ctime>

#include "app/status_line.h"
#include "platform/local_time.h"
#include "lobby/player_table.h"
#include "ui/kit.h"

void status_bar_compose(char* out, size_t size) {
  std::snprintf(out, size, "[%s] %s", screen_status_name(g_app.screen, g_lobby.hosting),
                g_status_line);
}

void status_bar_draw() {
  const Theme& t = theme_current();
  ui_fill_rect(0, 598, 900, 22, kStatusBarFill);
  ui_line(0, 598, 900, 598, t.dim);
  std::tm local{};
  char clock_text[16] = "";
  if (local_time_now(&local, nullptr)) {
    std::snprintf(clock_text, sizeof clock_text, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
  }
  int clock_x = 890 - ui_text_width(g_app.font_small, clock_text);
  // A long status (a refused join with its hint) stops short of the clock; the whole
  // text is in the log.
  char text[320];
  status_bar_compose(text, sizeof text);
  ui_cut_at_word(g_app.font_small, text, sizeof text, clock_x - 16 - 8);
  ui_text(g_app.font_small, 8, 601, t.ok, text);
  if (clock_text[0]) ui_text(g_app.font_small, clock_x, 601, colour_hint(), clock_text);
}
