/*
 * Draws a one-line edit box straight from the caller's buffer and, on a click, points the shared
 * focus at that buffer. The click is handled after drawing, so its caret shows at the next draw.
 */
#include "ui/value_field.h"

#include <SDL.h>

#include <string>

#include "ui/kit.h"
#include "ui/text_caret.h"
#include "ui/text_entry.h"

namespace {
const Rgb kValueFieldFill = {0, 6, 0};
const int kInsetX = 4;
const int kInsetY = 2;
const int kCaretRoom = 4;  // the caret keeps this far from the inner area's right edge
}  // namespace

void ui_value_field(int x, int y, int w, int h, char* buffer, int capacity) {
  const Theme& t = theme_current();
  bool focused = g_focus.field == buffer;
  bool hovered = ui_hovered(x, y, w, h);
  ui_fill_rect(x, y, w, h, kValueFieldFill);
  ui_draw_rect(x, y, w, h, hovered || focused ? t.accent : t.dim);

  int x0 = x + kInsetX;
  int ty = y + kInsetY;
  int inner_w = w - 2 * kInsetX;
  int inner_h = h - 2 * kInsetY;
  int font_h = ui_font_height(g_app.font_ui);
  std::string text(buffer);
  int drawn_x = x0;
  int caret_x = 0;
  if (focused) {
    int len = static_cast<int>(text.size());
    // The stored caret may lie outside the text, so a clamped copy is used for drawing.
    int caret = g_focus.caret < 0 ? 0 : (g_focus.caret > len ? len : g_focus.caret);
    caret_x = prefix_width(text, caret);
    int room = inner_w - kCaretRoom;
    // Shifts long text left until the caret sits at room: with inner_w 100 and caret_x 130, room
    // is 96 and the text starts 34 pixels left of x0.
    if (ui_text_width(g_app.font_ui, buffer) > room && caret_x > room) drawn_x = x0 + room - caret_x;
  }
  // The editor clips its list; the field's own clip lies inside it and gives it back.
  ui_clip_push(Box{x0, ty, inner_w, inner_h});
  ui_text(g_app.font_ui, drawn_x, ty, t.text, buffer);
  if (focused) draw_caret(drawn_x + caret_x, x0, inner_w, ty, font_h < inner_h ? font_h : inner_h);
  ui_clip_pop();

  if (hovered && g_app.clicked) {
    g_focus.field = buffer;
    g_focus.capacity = capacity;
    g_focus.selected = 0;
    g_focus.caret = caret_at_click(text, g_app.mouse_x - drawn_x);
  }
}
