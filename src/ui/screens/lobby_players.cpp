// The players panel of the game lobby and the host's kick menu.
#include <cstdio>

#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_files.h"
#include "lobby/player_table.h"
#include "ui/chat_view.h"
#include "ui/kit.h"
#include "ui/fingerprint_mark.h"
#include "ui/reach_marks.h"
#include "ui/screens/lobby_parts.h"
#include "ui/screens/lobby_rules.h"

// Shared with lobby_controls.cpp, which keeps the copy notice in it and closes the kick menu on
// leaving.
LobbyScreenState g_lobby_screen;

namespace {
// Layout of the panel, window pixels.
constexpr struct {
  int x = 563, y = 50, w = 325, h = 300;
  int title_x = 575, title_y = 58;
  // A row is the name line and the reach line under it (at +14, so their ink never
  // meets); the own row with the team picker takes the picker's line too.
  int first_row_y = 92, row_h = 28, picker_row_h = 38;
  int reach_dy = 14, picker_dy = 19;
  int text_x = 573;
  int ping_x = 788, team_x = 760, ready_x = 860;
  int picker_label_x = 589;
  // The index is the team number, with 0 for no team. The step of 18 leaves 5 pixels between the
  // 13 pixel boxes, which the selection and hover frames drawn around them use.
  int picker_x[5] = {637, 655, 673, 691, 709};
  int footer_y = 332;
  int kick_w = 200, kick_h = 60;
} kPanel;

// Three fifths of each channel, for the names of players who are not ready. The product is an int,
// so 255 becomes 765 and then 153 without overflowing a byte.
Rgb scaled(Rgb c) {
  return Rgb{static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
             static_cast<uint8_t>(c.b * 3 / 5)};
}

Rgb ping_colour(PingShade shade) {
  const Theme& t = theme_current();
  switch (shade) {
    case PING_LOCAL:
    case PING_GOOD: return t.ok;
    case PING_FAIR: return t.accent;
    case PING_BAD: return t.error;
    case PING_WAITING: break;
  }
  return colour_dimmed_text();
}

// Drawing and clicking happen in one pass. The frame around the chosen box is drawn before the
// click is handled, so a new choice is framed from the next draw.
void team_picker(int y) {
  const Theme& t = theme_current();
  int by = y + kPanel.picker_dy;
  ui_text(g_app.font_small, kPanel.picker_label_x, by, colour_dimmed_text(), "TEAM");
  for (int box = 0; box <= 4; box++) {
    int bx = kPanel.picker_x[box];
    if (box == 0) {
      ui_draw_rect(bx, by, 13, 13, colour_offset(t.dim, 60, 60, 60));
      ui_line(bx, by + 12, bx + 12, by, Rgb{90, 90, 90});
    } else {
      ui_fill_rect(bx, by, 13, 13, team_colour(box));
      ui_draw_rect(bx, by, 13, 13, Rgb{0, 0, 0});
    }
    if (box == g_lobby.team_choice) ui_draw_rect(bx - 3, by - 3, 19, 19, t.accent);
    bool hovered = ui_hovered(bx, by, 13, 13);
    if (hovered) ui_draw_rect(bx - 2, by - 2, 17, 17, Rgb{200, 200, 200});
    if (!hovered || !g_app.clicked) continue;
    // A click on the chosen team takes it back: with team 2 chosen, box 2 gives 0 and box 3 gives
    // 3. Box 0 gives 0 in either case.
    int team = box == 0 || box == g_lobby.team_choice ? 0 : box;
    set_team(team);
    if (team) {
      status_set("TEAM: %s  (adds -team %d)", team_name(team), team);
    } else {
      status_set("%s", "TEAM: none (no -team arg)");
    }
  }
}

// Only the host gets the menu, and neither for its own row nor for a local player. The slot and
// the mouse position are merely stored; lobby_kick_menu draws the menu once the panels are done.
void maybe_open_kick_menu(int index, int y) {
  if (!g_lobby.hosting || !g_app.right_clicked || index == g_lobby.my_index) return;
  if (g_players.slots[index].is_local) return;
  int mx = g_app.mouse_x;
  int my = g_app.mouse_y;
  // The band covers 26 pixels from y - 2, less than the smallest row step of 28, so one click
  // cannot match two rows: a row at 92 takes 90 to 115, and the next one at 120 starts at 118.
  if (mx < 569 || mx > 881 || my < y - 2 || my >= y + 24) return;
  g_lobby_screen.kick_menu_slot = index;
  g_lobby_screen.kick_menu_x = mx;
  g_lobby_screen.kick_menu_y = my;
}

// The own row is taller when it holds the team picker.
int own_row_height(bool own) { return own && is_produke_exe() ? kPanel.picker_row_h : kPanel.row_h; }

void footer() {
  const Theme& t = theme_current();
  ui_line(571, 328, 880, 328, t.dim);
  bool ready = all_ready();
  char text[80];
  snprintf(text, sizeof text, "  %d / %d players    all ready: %s", count_players(), MAX_PLAYERS,
           ready ? "YES" : "NO");
  ui_text(g_app.font_small, kPanel.text_x, kPanel.footer_y, ready ? t.ok : colour_dimmed_text(),
          text);
}
}  // namespace

void draw_player_row(int index, int y) {
  const PlayerSlot& slot = g_players.slots[index];
  const Theme& t = theme_current();
  bool own = index == g_lobby.my_index;
  bool teams = is_produke_exe();
  // From the name's top: the row above reaches two pixels into this one.
  if (own) ui_fill_rect(569, y + 2, 313, own_row_height(own) - 3, Rgb{0, 30, 8});
  char text[48];
  // The name is padded to 12 characters, and the width that ui_text returns places the "(!)" right
  // after it. The number is the slot index, not the position in the list.
  snprintf(text, sizeof text, "%c P%d %-12s", own ? '>' : ' ', index, slot.name);
  Rgb colour = name_colour(slot.name);
  int w = ui_text(g_app.font_small, kPanel.text_x, y, slot.ready ? colour : scaled(colour), text);
  // The name of the executable says something only until both files' reports are in.
  if (exe_differs(g_lobby.room_exe, slot.exe) && !player_files_compared(index)) {
    ui_text(g_app.font_small, kPanel.text_x + w, y, t.error, "(!)");
  }
  char ping[16];
  PingShade shade = ping_column(g_lobby.hosting, slot.is_local, slot.ping_ms, ping, sizeof ping);
  // A negative percentage means that there is no transfer to show. Otherwise the figure replaces
  // the ping text, as in "  42%", while the colour remains the one chosen for the ping.
  int progress = map_progress_percent(index);  // a map on its way shows where the ping stands
  if (progress >= 0) snprintf(ping, sizeof ping, "%4d%%", progress);
  ui_text(g_app.font_ui, kPanel.ping_x, y + 6, ping_colour(shade), ping);
  // Team 0, or a number outside 1 to 4, gets no square instead of the grey that team_colour falls
  // back to.
  if (teams && slot.team >= 1 && slot.team <= 4) {
    ui_fill_rect(kPanel.team_x, y + 6, 12, 12, team_colour(slot.team));
    ui_draw_rect(kPanel.team_x, y + 6, 12, 12, Rgb{0, 0, 0});
  }
  if (slot.ready) {
    ui_fill_rect(kPanel.ready_x, y + 5, 14, 14, t.ok);
  } else {
    ui_draw_rect(kPanel.ready_x, y + 5, 14, 14, colour_offset(t.dim, 60, 100, 60));
  }
  if (own && teams) team_picker(y);
  // Under the name; beside the team picker where that takes the line.
  // Cut before the ping column, which shares the reach line's height; the files mark
  // follows the reach marks in what is left.
  int mark_x = own && teams ? kPanel.picker_x[4] + 20 : kPanel.text_x + 16;
  int mark_y = own && teams ? y + kPanel.picker_dy : y + kPanel.reach_dy;
  // On the own row with the picker the marks run from 709 + 20 = 729 to 856, which is 127 pixels;
  // on other rows from 589 to 784, which is 195.
  int mark_end = own && teams ? kPanel.ready_x - 4 : kPanel.ping_x - 4;
  int reach_w = draw_reach_marks(mark_x, mark_y, index, mark_end - mark_x);
  // The gap of 8 is added only when reach marks were drawn, so the files mark moves to the front
  // when there are none.
  if (reach_w > 0) mark_x += reach_w + 8;
  draw_fingerprint_mark(mark_x, mark_y, mark_end - mark_x, index);
  maybe_open_kick_menu(index, y);
}

// Rows are packed without gaps for empty slots, so y is carried along instead of being computed
// from the index. With slots 0 and 3 in use, P0 stands at 92 and P3 at 120, or at 130 when P0 is
// the own row with the picker.
void lobby_players_panel() {
  const Theme& t = theme_current();
  ui_panel(kPanel.x, kPanel.y, kPanel.w, kPanel.h);
  ui_text(g_app.font_small, kPanel.title_x, kPanel.title_y, t.accent,
          g_lobby.hosting ? "PLAYERS  [ HOST ]" : "PLAYERS");
  ui_line(571, 82, 880, 82, t.dim);
  int y = kPanel.first_row_y;
  int shown = 0;
  for (int i = 0; i < MAX_PLAYERS; i++) {
    if (!g_players.slots[i].in_use) continue;
    draw_player_row(i, y);
    // The same height also sizes the tint in draw_player_row; the two must agree or the tint would
    // reach into the next row.
    y += own_row_height(i == g_lobby.my_index);
    shown++;
  }
  if (!shown) {
    ui_text(g_app.font_small, kPanel.text_x, kPanel.first_row_y, colour_dimmed_text(),
            "(waiting for connections...)");
  }
  footer();
}

void lobby_kick_menu() {
  LobbyScreenState& s = g_lobby_screen;
  // Checked at each draw, since the player can leave or the role can change while the menu is
  // open. The range test comes before the table is indexed, and a closed menu, with slot -1, ends
  // here too.
  if (!g_lobby.hosting || s.kick_menu_slot < 0 || s.kick_menu_slot >= MAX_PLAYERS ||
      !g_players.slots[s.kick_menu_slot].in_use) {
    s.kick_menu_slot = -1;
    return;
  }
  const Theme& t = theme_current();
  // Keeps the whole menu in the 900 x 620 window with a margin of 4: 696 + 200 = 896 and 556 + 60
  // = 616.
  int x = s.kick_menu_x < 4 ? 4 : (s.kick_menu_x > 696 ? 696 : s.kick_menu_x);
  int y = s.kick_menu_y < 4 ? 4 : (s.kick_menu_y > 556 ? 556 : s.kick_menu_y);
  ui_cover(x, y, kPanel.kick_w, kPanel.kick_h, Rgb{0, 12, 0});
  ui_draw_rect(x, y, kPanel.kick_w, kPanel.kick_h, t.accent);
  const char* name = g_players.slots[s.kick_menu_slot].name;
  ui_text(g_app.font_small, x + 8, y + 6, t.text, name[0] ? name : "peer");
  bool hovered = ui_hovered(x + 6, y + 26, 188, 26);
  Rgb item = hovered ? t.accent : colour_dimmed_text();
  ui_draw_rect(x + 6, y + 26, 188, 26, item);
  ui_text(g_app.font_small, x + 14, y + 32, item, "[ KICK FROM LOBBY ]");
  if (!g_app.clicked) return;
  // A click on the item kicks and closes, one outside the menu only closes, and one on the rest of
  // the menu leaves it open.
  if (hovered) {
    kick_player(s.kick_menu_slot);
    s.kick_menu_slot = -1;
  } else if (!ui_hovered(x, y, kPanel.kick_w, kPanel.kick_h)) {
    s.kick_menu_slot = -1;
  }
}
