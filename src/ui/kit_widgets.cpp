/*
 * Draws buttons, a checkbox and field hints and tests the pointer in the same call, so no widget
 * keeps a hover or pressed state between frames. Both button kinds share one routine and differ
 * just in their look. A click counts when g_app.clicked is set while the pointer is over the
 * widget being drawn.
 */
#include "ui/kit.h"
#include "ui/text_entry.h"

namespace {
void centred_label(TTF_Font* font, int x, int y, int w, int h, Rgb colour, const char* label) {
  int tx = x + (w - ui_text_width(font, label)) / 2;
  int ty = y + (h - ui_font_height(font)) / 2;
  ui_text(font, tx, ty, colour, label);
}

void disabled_button(TTF_Font* font, int x, int y, int w, int h, const char* label) {
  ui_fill_rect(x, y, w, h, kDisabledFill);
  ui_draw_rect(x, y, w, h, kDisabledOutline);
  centred_label(font, x, y, w, h, kDisabledText, label);
}

// Gives a dark shade of a theme colour: a channel of 200 becomes 50.
Rgb quartered(Rgb c) {
  return Rgb{static_cast<uint8_t>(c.r / 4), static_cast<uint8_t>(c.g / 4),
             static_cast<uint8_t>(c.b / 4)};
}

struct ButtonLook {
  TTF_Font* font;
  Rgb hovered_fill, hovered_outline, idle_outline, label;
};

int button(int x, int y, int w, int h, const char* label, int enabled, const ButtonLook& look) {
  if (!enabled) {
    disabled_button(look.font, x, y, w, h, label);
    // Returning before the hover test means a disabled button never reports a click.
    return 0;
  }
  bool hovered = ui_hovered(x, y, w, h);
  ui_fill_rect(x, y, w, h, hovered ? look.hovered_fill : theme_current().background);
  ui_draw_rect(x, y, w, h, hovered ? look.hovered_outline : look.idle_outline);
  centred_label(look.font, x, y, w, h, look.label, label);
  return hovered && g_app.clicked ? 1 : 0;
}
}  // namespace

int ui_button(int x, int y, int w, int h, const char* label, int enabled) {
  const Theme& t = theme_current();
  return button(x, y, w, h, label, enabled,
                ButtonLook{g_app.font_ui, quartered(t.ok), t.text, t.dim, t.text});
}

int ui_small_button(int x, int y, int w, int h, const char* label, int enabled) {
  const Theme& t = theme_current();
  Rgb hovered_fill = {0, static_cast<uint8_t>(t.accent.g / 4), 0};
  return button(x, y, w, h, label, enabled,
                ButtonLook{g_app.font_small, hovered_fill, t.accent, colour_small_button_outline(),
                           t.accent});
}

int ui_checkbox(int y, int* value, const char* label) {
  const Theme& t = theme_current();
  int font_h = ui_font_height(g_app.font_ui);
  int label_w = ui_text_width(g_app.font_ui, label);
  int active_h = font_h > 20 ? font_h : 20;
  // The clickable area runs from the box at x = 60 to the label's end at 88 + label_w, so a click
  // on the label toggles the value too.
  bool hovered = ui_hovered(60, y, 88 + label_w - 60, active_h);
  ui_fill_rect(60, y, 20, 20, t.background);
  ui_draw_rect(60, y, 20, 20, hovered ? t.accent : t.dim);
  if (*value) ui_fill_rect(64, y + 4, 12, 12, t.ok);
  ui_text(g_app.font_ui, 88, y + (20 - font_h) / 2, t.text, label);
  if (hovered && g_app.clicked) {
    *value = *value ? 0 : 1;
    return 1;
  }
  return 0;
}

void ui_field_hint(int x, int y, int w, int h, TTF_Font* font, const char* buffer, const char* hint) {
  // The focused field is known by its buffer's address, so buffer must be the same pointer the
  // field was given.
  if (buffer[0] || g_focus.field == buffer) return;
  // The clip keeps a hint wider than the field from running over its right edge.
  ui_clip_push(Box{x + 6, y, w - 12, h});
  ui_text(font, x + 6, y + (h - ui_font_height(font)) / 2, colour_hint(), hint);
  ui_clip_pop();
}
