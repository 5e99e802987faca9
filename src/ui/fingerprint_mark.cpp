#include "ui/fingerprint_mark.h"

#include <cstring>

#include "lobby/fingerprint_ops.h"
#include "lobby/player_files.h"
#include "ui/kit.h"

namespace {
// Drops the text after its first difference, then characters from its end, until it fits.
void fit_width(char* text, int max_w) {
  if (ui_text_width(g_app.font_small, text) <= max_w) return;
  char* second = std::strstr(text + 1, "  (!)");
  if (second) *second = '\0';
  size_t n = std::strlen(text);
  while (n > 3 && ui_text_width(g_app.font_small, text) > max_w) text[--n] = '\0';
}
}  // namespace

int draw_fingerprint_mark(int x, int y, int max_w, int slot) {
  char text[160];
  // A player without the game cannot play at all: that comes before any difference.
  player_files_missing(slot, text, sizeof text);
  if (!text[0]) fingerprint_row_mark(slot, text, sizeof text);
  if (!text[0] || max_w <= 0) return 0;
  const Theme& t = theme_current();
  if (std::strcmp(text, "?") == 0) return ui_text(g_app.font_small, x, y, t.dim, text);
  fit_width(text, max_w);
  return ui_text(g_app.font_small, x, y, t.error, text);
}
