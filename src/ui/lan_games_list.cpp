/*
 * Draws the LAN rooms as rows of fixed height under a caption and hands a clicked one to
 * lan_row_choose.
 */
#include "ui/lan_games_list.h"

#include "lan/lan_rooms.h"
#include "ui/lan_rows.h"

namespace {
constexpr int kCaptionHeight = 18;
constexpr int kRowPitch = 18;
}  // namespace

void draw_lan_games(const Box& box) {
  const Theme& t = theme_current();
  TTF_Font* font = g_app.font_small;
  ui_text(font, box.x, box.y, colour_dimmed_text(), "LAN GAMES");
  // Counts whole rows below the caption: a box 100 high gives (100 - 18) / 18 = 4.
  int rows = (box.h - kCaptionHeight) / kRowPitch;
  if (g_lan_rooms.count == 0) {
    ui_text(font, box.x + 8, box.y + kCaptionHeight, colour_dimmed_text(), "(none heard yet)");
    return;
  }
  // The choice is applied after the loop, so the visible rows are all drawn before the form
  // changes.
  int chosen = -1;
  for (int i = 0; i < g_lan_rooms.count && i < rows; ++i) {
    int y = box.y + kCaptionHeight + i * kRowPitch;
    bool hovered = ui_hovered(box.x, y, box.w, kRowPitch);
    if (hovered) ui_draw_rect(box.x, y, box.w, kRowPitch, t.accent);
    char text[160];
    lan_row_text(g_lan_rooms.rooms[i], text, sizeof text);
    ui_cut_to_width(font, text, sizeof text, box.w - 12);
    ui_text(font, box.x + 6, y + 1, hovered ? t.accent : t.text, text);
    if (hovered && g_app.clicked) chosen = i;
  }
  if (chosen >= 0) lan_row_choose(g_lan_rooms.rooms[chosen]);
}
