// The information panel and the bottom row of the game lobby: addresses to copy, the
// ready toggle, leaving, the map choice and sending, the status box and the args lock.
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "app/message_log.h"
#include "app/redraw.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "ui/file_dialog_step.h"
#include "ui/kit.h"
#include "ui/screens/lobby_parts.h"
#include "ui/screens/lobby_rules.h"
#include "ui/screens/lobby_screen.h"
#include "ui/text_entry.h"

namespace {
// Layout of the lower right panel and the bottom row, window pixels.
constexpr struct {
  Box info = {563, 358, 325, 178};
  Box copy_v4 = {816, 466, 64, 20};
  Box copy_v6 = {816, 488, 64, 20};
  Box ready = {12, 544, 154, 48};
  Box leave = {172, 544, 144, 48};
  Box map = {322, 544, 184, 48};
  Box map_clear = {487, 547, 16, 14};  // wide enough for its "x" clear of both sides
  Box send = {512, 544, 132, 48};
  Box status = {650, 544, 238, 48};
  Box lock = {656, 568, 226, 18};
} kLayout;

constexpr uint32_t kCopyNoticeMs = 1500;
// The copy notice and the NAT hint, on the line under the copy buttons.
constexpr int kNoticeY = 512;

// Which of the two map dialogs is open: choosing the map to play, or a map to send.
int g_map_dialog_sends = 0;

// The text is cut in a local copy, because shorten_to_fit writes into what it is given; the
// address itself stays whole for copy_address. The cut aims below 196 pixels, and the clip ends at
// 613 + 199 = 812, four pixels before the copy buttons at 816, so even a text that cannot be cut
// further stays off them.
void address_line(int y, const char* label, const char* value, bool valid) {
  ui_text(g_app.font_small, 575, y, colour_dimmed_text(), label);
  char text[128];
  text_copy(text, sizeof text, value);
  shorten_to_fit(g_app.font_small, text, 196);
  ui_clip_push(Box{613, y - 3, 199, 18});
  ui_text(g_app.font_small, 613, y, valid ? theme_current().ok : colour_dimmed_text(), text);
  ui_clip_pop();
}

// The IPv4 text carries the lobby port, as "a.b.c.d:port"; the IPv6 text is the bare address. The
// clipboard and the status line get the same string, and the notice fields tell host_addresses
// what to show from its next check on.
void copy_address(int family) {
  char text[128];
  if (family == 4) {
    snprintf(text, sizeof text, "%s:%d", own_ipv4, g_lobby.lobby_port);
  } else {
    text_copy(text, sizeof text, own_ipv6);
  }
  clipboard_put_native(text);
  g_lobby_screen.copy_notice_until = clock_ms() + kCopyNoticeMs;
  g_lobby_screen.copy_notice_family = family;
  status_set(family == 4 ? "COPIED v4 -> %s" : "COPIED v6 -> %s", text);
}

// Both addresses are checked anew at each draw. The outcome picks the text, its colour and the
// state of the copy button together, so a placeholder such as "(none)" is not offered for copying.
void host_addresses() {
  const auto& L = kLayout;
  ui_line(571, 468, 880, 468, theme_current().dim);
  bool v4 = is_valid_ipv4(own_ipv4);
  bool v6 = own_ipv6[0] && is_usable_ipv6(own_ipv6);
  address_line(469, "IPv4:", v4 ? own_ipv4 : "(none)", v4);
  if (ui_small_button(L.copy_v4.x, L.copy_v4.y, L.copy_v4.w, L.copy_v4.h, "COPY v4", v4)) {
    copy_address(4);
  }
  address_line(491, "IPv6:", v6 ? own_ipv6 : "(none/global only)", v6);
  if (ui_small_button(L.copy_v6.x, L.copy_v6.y, L.copy_v6.w, L.copy_v6.h, "COPY v6", v6)) {
    copy_address(6);
  }
  LobbyScreenState& s = g_lobby_screen;
  uint32_t now = clock_ms();
  // The deadline is compared through a signed difference, so it still works when the 32-bit
  // millisecond clock wraps: with a deadline of 0x000000F0 and a clock of 0xFFFFFFF0 the
  // difference is 0x100, so 256 ms remain. A plain "greater than" would end that notice at once.
  if (s.copy_notice_until != 0 && static_cast<int32_t>(s.copy_notice_until - now) > 0) {
    char text[48];
    snprintf(text, sizeof text, "COPIED IPv%d (paste in client)", s.copy_notice_family);
    ui_text(g_app.font_small, 575, kNoticeY, Rgb{0, 255, 120}, text);
    redraw_request();  // so the hint goes when its time is up
  } else {
    ui_text(g_app.font_small, 575, kNoticeY, colour_dimmed_text(),
            "VM/NAT? type your real IP via override");
    // Forgetting the deadline matters on long runs: about 24.8 days after it the signed difference
    // would turn positive again and bring the old notice back.
    s.copy_notice_until = 0;
  }
}

// Any family other than 6 is shown as IPv4. The line is cut to 298 pixels inside a clip of 301, so
// a long host name cannot run over the panel's edge.
void client_target() {
  char text[160];
  snprintf(text, sizeof text, "HOST (IPv%d): %s:%s", g_settings.join_family == 6 ? 6 : 4,
           g_lobby.last_target, g_settings.join_lobby_port);
  shorten_to_fit(g_app.font_small, text, 298);
  ui_clip_push(Box{575, 474, 301, 18});
  ui_text(g_app.font_small, 575, 474, colour_dimmed_text(), text);
  ui_clip_pop();
}

void ready_toggle() {
  const Box& b = kLayout.ready;
  const Theme& t = theme_current();
  int me = g_lobby.my_index;
  // The index is checked before it is used on the table, since my_index can be negative; without a
  // slot of one's own the button shows as not ready.
  bool ready = me >= 0 && me < MAX_PLAYERS && g_players.slots[me].in_use && g_players.slots[me].ready;
  bool hovered = ui_hovered(b.x, b.y, b.w, b.h);
  const char* label = ready ? "[ PLAY ACTIVE ]" : "[   PLAY   ]";
  Rgb text = ready ? Rgb{6, 14, 6} : (hovered ? t.accent : t.ok);
  ui_fill_rect(b.x, b.y, b.w, b.h, ready ? t.ok : t.background);
  ui_draw_rect(b.x, b.y, b.w, b.h, ready ? t.ok : (hovered ? t.accent : t.dim));
  int tx = b.x + (b.w - ui_text_width(g_app.font_small, label)) / 2;
  ui_text(g_app.font_small, tx, b.y + (b.h - ui_font_height(g_app.font_small)) / 2, text, label);
  // The file check is asked only on the way to ready. Taking ready back skips it through the short
  // circuit, so a player whose files no longer pass can still withdraw.
  if (hovered && g_app.clicked && (ready || game_files_allow_ready(READY_FROM_LOBBY))) toggle_ready();
}

// The name cut to fit in the font, ended in "..."; 1 when it had to be cut.
int cut_name(TTF_Font* font, const char* name, int limit, char* out, int size) {
  text_copy(out, static_cast<size_t>(size), name);
  return ui_cut_to_width(font, out, static_cast<size_t>(size), limit);
}

void open_map_dialog(int sends) {
  // The answer comes through a callback that receives nothing but the path, so the purpose of the
  // dialog is kept here until then. Both purposes share DIALOG_MAP_FILE and the same callback;
  // this flag is what tells them apart.
  g_map_dialog_sends = sends;
  dialog_answer_register(DIALOG_MAP_FILE, lobby_map_file_chosen);
  FileDialogRequest request = {DIALOG_MAP_FILE,
                               sends ? "Select a .map file to SEND to peers"
                                     : "Select a .map file to play",
                               "Duke3D map files (*.map)", "*.map", 0};
  // Only the dialog for playing starts at the current map and offers all files. A file to send has
  // to end in .map anyway, which map_send_refusal checks after the choice.
  if (!sends) {
    request.initial_path = g_lobby.map_path;
    request.all_files_filter = 1;
  }
  dialog_open_file(request, "NO FILE DIALOG: install zenity or kdialog to pick a .map file");
}

}  // namespace

// Playing keeps the full path in map_path and the bare file name in selected_map, the name shown
// on the buttons. Sending leaves both alone: it checks the path, then hands it to the transfer.
void lobby_map_file_chosen(const char* path) {
  if (!g_map_dialog_sends) {
    text_copy(g_lobby.map_path, sizeof g_lobby.map_path, path);
    // Either kind of slash counts as a separator, so "maps\old/e1.map" gives "e1.map"; a path
    // without one is used whole.
    const char* base = path;
    for (const char* p = path; *p; p++) {
      if (*p == '/' || *p == '\\') base = p + 1;
    }
    text_copy(g_lobby.selected_map, sizeof g_lobby.selected_map, base);
    chat_log_add("*** MAP SELECTED: %s ***", g_lobby.selected_map);
    // Called after both fields are stored, since it is given no map of its own.
    broadcast_map();
    return;
  }
  char refusal[320];
  if (map_send_refusal(path, refusal, sizeof refusal)) {
    // The refusal can contain the chosen path, so it goes through "%s"; a percent sign in a file
    // name would otherwise be read as a format.
    chat_log_add("%s", refusal);
    return;
  }
  // The link is tested again here, because it may have closed while the dialog was open; a client
  // without a link sends nothing.
  if (g_lobby.hosting) {
    map_send_to_all(path);
  } else if (g_lobby.host_link != NET_NO_SOCKET) {
    map_send_to_host(path);
  }
}

namespace {

void map_tooltip() {
  const Box& b = kLayout.map;
  const Theme& t = theme_current();
  TTF_Font* font = g_app.font_ui;
  int font_h = ui_font_height(font);
  int w = ui_text_width(font, g_lobby.selected_map) + 12;
  int h = font_h + 12;
  // A box narrower than 571 starts at the button's left edge, 322, and so ends by 892. A wider one
  // is pushed left to end at 892: 600 pixels start at 292. It stops at 8, beyond which a very long
  // name runs out on the right.
  int x = w < 571 ? b.x : (892 - w > 8 ? 892 - w : 8);
  // With the height of font_h + 12 the lower edge lands at 540 for every font, four pixels above
  // the button.
  int y = 528 - font_h;
  ui_cover(x, y, w, h, Rgb{0, 12, 0});
  ui_draw_rect(x, y, w, h, t.accent);
  ui_text(font, x + 6, y + 6, t.text, g_lobby.selected_map);
}

// 1 when the map's name had to be cut on the button.
int host_map_button() {
  const Box& b = kLayout.map;
  const Box& c = kLayout.map_clear;
  const Theme& t = theme_current();
  bool has_map = g_lobby.selected_map[0] != 0;
  if (has_map && ui_hovered(c.x, c.y, c.w, c.h) && g_app.clicked) {
    // The clear button lies inside the map button, so its click is used up here; otherwise
    // ui_button below would see the same click and open the dialog. Clearing has_map as well makes
    // this frame draw the default label.
    g_app.clicked = 0;
    g_lobby.selected_map[0] = '\0';
    g_lobby.map_path[0] = '\0';
    has_map = false;
    chat_log_add("%s", "*** MAP CLEARED (back to default) ***");
    broadcast_map();
  }
  // The label is drawn in the button's font, so it is measured in it. It is centred, so
  // beside the clear button it may reach only as far right of the middle as that button's
  // left edge (less a gap).
  int room = has_map ? 2 * (c.x - 4 - (b.x + b.w / 2)) : b.w - 8;
  // With a map the room is 2 * (487 - 4 - 414) = 138 pixels, without one 184 - 8 = 176. The frame
  // around the name comes off that, and the floor below keeps a few pixels for the name in a wide
  // font.
  int limit = room - ui_text_width(g_app.font_ui, "[ MAP:  ]");
  if (limit < 24) limit = 24;
  char name[270];
  // "default" without brackets: in the button's font "(default)" would not fit whole.
  int cut = cut_name(g_app.font_ui, has_map ? g_lobby.selected_map : "default", limit, name,
                     sizeof name);
  char label[300];
  snprintf(label, sizeof label, "[ MAP: %s ]", name);
  if (ui_button(b.x, b.y, b.w, b.h, label, 1)) open_map_dialog(0);
  // Drawn after the map button, which would otherwise paint over it.
  if (has_map) {
    bool hovered = ui_hovered(c.x, c.y, c.w, c.h);
    Rgb ink = hovered ? t.error : colour_offset(t.dim, 30, 60, 30);
    ui_fill_rect(c.x, c.y, c.w, c.h, Rgb{0, 8, 0});
    ui_draw_rect(c.x, c.y, c.w, c.h, ink);
    ui_text(g_app.font_small, c.x + (c.w - ui_text_width(g_app.font_small, "x")) / 2, c.y, ink, "x");
  }
  return has_map && cut;
}

void client_map_box() {
  const Box& b = kLayout.map;
  const Theme& t = theme_current();
  ui_fill_rect(b.x, b.y, b.w, b.h, Rgb{6, 10, 6});
  ui_draw_rect(b.x, b.y, b.w, b.h, t.dim);
  ui_text(g_app.font_ui, 332, 552, colour_dimmed_text(), "map selected:");
  char name[270];
  // The result of the cut is not needed: map_controls offers a client the tooltip for any selected
  // map. From 332 the 165 pixels end at 497, inside the box that ends at 506.
  cut_name(g_app.font_small, g_lobby.selected_map[0] ? g_lobby.selected_map : "(default)", 165,
           name, sizeof name);
  ui_text(g_app.font_small, 332, 571, t.text, name);  // under "map selected:", not into it
}

// The host gets the tooltip only when the name was cut, while a client counts as cut throughout.
void map_controls() {
  const Box& b = kLayout.map;
  int cut = g_lobby.hosting ? host_map_button() : 1;
  if (!g_lobby.hosting) client_map_box();
  // The tooltip ends above the bottom row, so the send button drawn after it does not cover it.
  if (cut && g_lobby.selected_map[0] && ui_hovered(b.x, b.y, b.w, b.h)) map_tooltip();
  const Box& s = kLayout.send;
  // A host needs two players in the table before sending makes sense; a client needs only its link
  // to the host.
  int can_send = g_lobby.hosting ? count_players() >= 2 : g_lobby.host_link != NET_NO_SOCKET;
  if (ui_button(s.x, s.y, s.w, s.h, "[ SEND .MAP ]", can_send)) open_map_dialog(1);
}

// The upper line is the same for both roles. Below it a client reads who controls the arguments
// and the function returns, so only a host reaches the lock and its click.
void status_box() {
  const Box& b = kLayout.status;
  const Theme& t = theme_current();
  ui_fill_rect(b.x, b.y, b.w, b.h, Rgb{6, 10, 6});
  ui_draw_rect(b.x, b.y, b.w, b.h, t.dim);
  bool ready = all_ready();
  char line[64];
  if (g_lobby.game_running) {
    snprintf(line, sizeof line, "PLY %d/%d  RUNNING", count_players(), MAX_PLAYERS);
  } else {
    snprintf(line, sizeof line, "PLY %d/%d  %s", count_players(), MAX_PLAYERS, ready ? "READY" : "...");
  }
  ui_text(g_app.font_ui, 658, 548, ready ? t.ok : colour_dimmed_text(), line);
  if (!g_lobby.hosting) {
    ui_text(g_app.font_small, 658, 568, colour_offset(t.dim, 40, 80, 40),
            g_lobby.args_locked ? "ARGS: host-controlled" : "ARGS: local (unlocked)");
    return;
  }
  const Box& l = kLayout.lock;
  bool hovered = ui_hovered(l.x, l.y, l.w, l.h);
  ui_draw_rect(l.x, l.y, l.w, l.h, hovered ? t.accent : t.dim);
  ui_text(g_app.font_small, 660, 570, g_lobby.args_locked ? t.accent : colour_dimmed_text(),
          g_lobby.args_locked ? "ARGS-LOCK: ON (shared)" : "ARGS-LOCK: OFF (local)");
  if (hovered && g_app.clicked) {
    // The flag changes before broadcast_args, which is passed no value. The label above was
    // already drawn, so it shows the new state from the next draw.
    g_lobby.args_locked = !g_lobby.args_locked;
    broadcast_args();
    status_set("ARGS-LOCK %s", g_lobby.args_locked ? "ON" : "OFF");
  }
}
}  // namespace

void lobby_leave_button_action() {
  // Withdrawing a room hosted from IRC and the way back belong to the lobby's own leave;
  // the screen forgets only what it shows.
  lobby_leave();
  // This state is global and outlives the room. A kick menu left open would keep a slot number
  // that may belong to somebody else in the next room.
  g_lobby_screen.copy_notice_until = 0;
  g_lobby_screen.kick_menu_slot = -1;
}

// The ports are common to both roles; below the second rule a host gets its own addresses to hand
// out and a client the target it joined.
void lobby_info_panel() {
  const Box& b = kLayout.info;
  const Theme& t = theme_current();
  ui_panel(b.x, b.y, b.w, b.h);
  ui_text(g_app.font_small, 575, 366, t.accent, g_lobby.hosting ? "INFO / CONTROLS" : "SESSION INFO");
  ui_line(571, 388, 880, 388, t.dim);
  char line[48];
  snprintf(line, sizeof line, "GAME  PORT : %d", g_lobby.game_port);
  ui_text(g_app.font_small, 575, 396, colour_dimmed_text(), line);
  snprintf(line, sizeof line, "LOBBY PORT : %d", g_lobby.lobby_port);
  ui_text(g_app.font_small, 575, 414, colour_dimmed_text(), line);
  ui_line(571, 432, 880, 432, t.dim);
  if (g_lobby.hosting) {
    host_addresses();
  } else {
    client_target();
  }
}

// Leaving happens in the middle of the row: map_controls and status_box still run in the same
// frame and have to cope with the state lobby_leave leaves behind.
void lobby_bottom_row() {
  ready_toggle();
  const Box& l = kLayout.leave;
  if (ui_button(l.x, l.y, l.w, l.h, "[ DISCONNECT ]", 1)) lobby_leave_button_action();
  map_controls();
  status_box();
}
