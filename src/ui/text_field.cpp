/*
 * Draws the kit's one-line text field, with scrolling, selection band and blinking caret, and
 * gives it the focus when clicked. The caret in g_focus is a byte offset, turned into pixels by
 * measuring the text before it and back again by caret_at_click. The click is handled after the
 * drawing, because it needs the scroll position just used; the new focus therefore shows on the
 * next draw.
 */
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "ui/kit.h"
#include "ui/text_caret.h"
#include "ui/text_entry.h"

namespace {
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

// Bytes must lie on a character boundary, or the measured text ends in half a character.
int prefix_width(const std::string& text, int bytes) {
  return ui_text_width(g_app.font_ui, text.substr(0, static_cast<size_t>(bytes)).c_str());
}

// Measures ever longer prefixes until one reaches the click; a click left of the text gives 0.
int caret_at_click(const std::string& text, int rel) {
  int len = static_cast<int>(text.size());
  int prev = 0;
  int prev_w = 0;
  for (int i = 0; i <= len; ++i) {
    if (i < len && i > 0 && is_continuation(static_cast<unsigned char>(text[i]))) continue;
    int w = prefix_width(text, i);
    if (w >= rel) {
      // With boundaries at 10 and 20 pixels, a click at 14 is nearer to the first and returns it,
      // while 15 is a tie and takes the second.
      if (i > 0 && rel - prev_w < w - rel) return prev;
      return i;
    }
    prev = i;
    prev_w = w;
  }
  return len;
}

namespace {
std::string shown_text(const char* buffer, int masked) {
  size_t len = std::strlen(buffer);
  // One star for each byte, so the byte offset of the caret also fits the masked text, up to 1023
  // stars.
  if (masked && len > 0) return std::string(len < 1023 ? len : 1023, '*');
  return std::string(buffer, len);
}
}  // namespace

void draw_caret(int cx, int x0, int inner_w, int ty, int font_h) {
  // Hidden in even half-seconds: at 700 ms the quotient is 1 and the caret shows, at 1200 ms it is
  // 2 and it does not.
  if ((clock_ms() / 500) % 2 == 0) return;
  if (cx >= x0 + inner_w - 1) cx = x0 + inner_w - 2;
  if (cx < x0) cx = x0;
  ui_caret(cx, ty, ty + font_h, theme_current().text);
}

namespace {
void draw_selection_band(int drawn_x, int x0, int inner_w, int ty, int font_h, int text_w) {
  const Rgb& a = theme_current().accent;
  // The band reaches one pixel past the text on both sides but is held inside the inner area, also
  // when the text is scrolled left.
  int bx = drawn_x - 1 > x0 ? drawn_x - 1 : x0;
  int bw = text_w + 2;
  if (bx + bw > x0 + inner_w) bw = x0 + inner_w - bx;
  ui_fill_rect(bx, ty - 1, bw, font_h + 2,
               Rgb{static_cast<uint8_t>(a.r / 2), static_cast<uint8_t>(a.g / 2),
                   static_cast<uint8_t>(a.b / 2)});
}
}  // namespace

void ui_text_field(int x, int y, int w, int h, const char* caption, char* buffer, int capacity,
                   int masked) {
  const Theme& t = theme_current();
  int font_h = ui_font_height(g_app.font_ui);
  if (caption && *caption) {
    ui_text(g_app.font_small, x, y - ui_font_height(g_app.font_small) - 2, colour_field_label(),
            caption);
  }
  bool focused = g_focus.field == buffer;
  ui_fill_rect(x, y, w, h, kFieldFill);
  ui_draw_rect(x, y, w, h, focused ? t.accent : t.dim);

  int x0 = x + 6;
  int inner_w = w - 12;
  int ty = y + (h - font_h) / 2;
  // Scrolled or overlong text is cut at the inner area; the pop below must match this push.
  ui_clip_push(Box{x0, ty, inner_w, font_h});
  std::string shown = shown_text(buffer, masked);
  int drawn_x = x0;
  if (!focused) {
    ui_text(g_app.font_ui, x0, ty, t.text, shown.c_str());
  } else {
    int len = static_cast<int>(shown.size());
    int caret = g_focus.caret < 0 ? 0 : (g_focus.caret > len ? len : g_focus.caret);
    int caret_x = prefix_width(shown, caret);
    int text_w = ui_text_width(g_app.font_ui, shown.c_str());
    int room = inner_w - 4;
    // Shifts the text left just far enough to put the caret at the right end of the room: with a
    // room of 196 and the caret at 250, the text starts 54 pixels left of x0.
    if (text_w > room && caret_x > room) drawn_x = x0 + room - caret_x;
    if (g_focus.selected && len > 0) draw_selection_band(drawn_x, x0, inner_w, ty, font_h, text_w);
    ui_text(g_app.font_ui, drawn_x, ty, t.text, shown.c_str());
    draw_caret(drawn_x + caret_x, x0, inner_w, ty, font_h);
  }
  ui_clip_pop();

  if (ui_hovered(x, y, w, h) && g_app.clicked) {
    g_focus.field = buffer;
    g_focus.capacity = capacity;
    g_focus.selected = 0;
    // A click in a masked field puts the caret at the end, wherever it lands; elsewhere the scroll
    // shift is taken off by measuring from drawn_x.
    g_focus.caret = masked ? static_cast<int>(std::strlen(buffer))
                           : caret_at_click(shown, g_app.mouse_x - drawn_x);
  }
}
