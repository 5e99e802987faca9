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
  char text[320];
  status_bar_compose(text, sizeof text);
  ui_text(g_app.font_small, 8, 601, t.ok, text);

  std::tm local{};
  if (!local_time_now(&local, nullptr)) return;
  char clock_text[16];
  std::snprintf(clock_text, sizeof clock_text, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  ui_text(g_app.font_small, 890 - ui_text_width(g_app.font_small, clock_text), 601, colour_hint(),
          clock_text);
}
