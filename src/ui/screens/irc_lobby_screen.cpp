// IRC_LOBBY: the viewed channel's chat on the left, the announced rooms and the channel's
// users on the right, and the buttons to host, join, go back, reconnect or copy the own
// address.
#include "ui/screens/irc_lobby_screen.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/chat_commands.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/text_copy.h"
#include "ui/chat_inputs.h"
#include "ui/chat_view.h"
#include "ui/kit.h"
#include "ui/lan_rows.h"
#include "ui/room_rows.h"
#include "ui/text_entry.h"

namespace {
// Index of the first room shown. The wheel handler keeps it from going below 0 but knows no upper
// end; draw_rooms_panel clamps it against the current room count before using it.
int rooms_scroll = 0;

// Every place on this screen, in window pixels.
struct Layout {
  Box channel_panel = {12, 50, 543, 486};
  Box chat_view = {20, 88, 527, 398};
  Box chat_input = {20, 498, 527, 30};
  Box rooms_panel = {563, 50, 325, 300};
  // 250 pixels hold five whole rows, as the fifth ends at 4 * 44 + 40 = 216. A sixth would start
  // at 220 and be cut by the clip after 30 pixels.
  Box room_list = {571, 88, 301, 250};  // clip of the rows
  Box scroll_track = {876, 88, 8, 250};
  Box users_panel = {563, 358, 325, 178};
  Box user_list = {571, 414, 309, 114};
  Box host_button = {12, 544, 158, 48};
  Box join_button = {178, 544, 150, 48};  // its label clear of the border on both sides
  Box menu_button = {336, 544, 112, 48};
  Box connection_button = {456, 544, 110, 48};
  Box copy_v4_button = {574, 544, 126, 48};
  Box copy_v6_button = {708, 544, 126, 48};
  Box settings_button = {776, 6, 112, 22};  // beside the title, above the state line
  int header_rule_y = 48;
  int header_rule_right = 888;
  int room_row_pitch = 44;
  int room_row_height = 40;
  int room_label_right = 798;  // the row's right edge less the two address buttons
  // The mode line starts at 575, so it ends by 794, which is 8 pixels before the v4 button at 802.
  int room_mode_width = 219;
  int address_button_y = 8;
  int address_button_w = 32;
  int address_button_h = 24;
  // The buttons stand 2 pixels apart (802 + 32 = 834, then 836), and the second ends at 868,
  // inside the list's right edge at 872. Moving them means moving room_label_right and
  // room_mode_width too.
  int v4_button_x = 802;
  int v6_button_x = 836;
  // Three columns fill the list exactly: 3 * 103 = 309. draw_users_panel relies on there being
  // three.
  int user_column_w = 103;
  int user_row_h = 14;
  // Equal to the lower edge of user_list, 414 + 114; change both together.
  int user_list_bottom = 528;
  int user_name_w = 99;  // a column less a gap: longer nicks end in "..."
};
const Layout L;

Rgb hint_colour() { return colour_offset(theme_current().dim, 20, 70, 20); }

void draw_header() {
  const Theme& t = theme_current();
  // One buffer serves both header lines, so the title has to be drawn before the second line is
  // formatted over it.
  char text[256];
  irc_header_title(text, sizeof text);
  ui_text(g_app.font_large, 12, 6, t.ok, text);
  char state[96];
  irc_header_state(state, sizeof state);
  // The session's nick is shown only while a socket is open and the nick is set; otherwise the one
  // from the settings stands in.
  const char* nick = g_irc.socket != NET_NO_SOCKET && g_irc.nick[0] ? g_irc.nick : g_settings.irc_nick;
  std::snprintf(text, sizeof text, "[ %s ]  nick: %-15s  server: %s:%s", state, nick,
                g_settings.irc_server, g_settings.irc_port);
  ui_text(g_app.font_small, 12, 33, t.accent, text);  // clear of the rule at 48
  ui_line(12, L.header_rule_y, L.header_rule_right, L.header_rule_y, t.dim);
}

void draw_channel_panel() {
  const Theme& t = theme_current();
  const Box& p = L.channel_panel;
  ui_panel(p.x, p.y, p.w, p.h);
  ui_text(g_app.font_ui, 24, 58, t.accent, "// CHANNEL");
  ui_line(20, 82, 547, 82, t.dim);
  const Box& v = L.chat_view;
  // The selection dropped here belongs to chat_log, which is a different log from the irc_log
  // drawn in this view.
  if (g_app.clicked && ui_hovered(v.x, v.y, v.w, v.h)) chat_log.selection = LineSelection();
  chat_view_draw(&irc_log, ChatRect{v.x, v.y, v.w, v.h}, g_app.font_small, irc_log.scroll_back);
  ui_line(20, 494, 547, 494, t.dim);
  const Box& in = L.chat_input;
  ui_text_field(in.x, in.y, in.w, in.h, nullptr, g_irc_chat_input, kChatInputSize, 0);
}

// The mode line, cut with ".." when it is wider than the row leaves for it.
void draw_room_mode(const RoomEntry& room, int y) {
  char text[64];
  std::snprintf(text, sizeof text, "mode: %s", room.mode);
  TTF_Font* font = g_app.font_small;
  if (ui_text_width(font, text) > L.room_mode_width) {
    // The two dots are paid for first: if they are 8 pixels wide, 211 of the 219 remain for the
    // text. The loop then takes one byte at a time off the end and measures again, since the
    // characters may differ in width, and stops at two bytes at the latest.
    int room_for_text = L.room_mode_width - ui_text_width(font, "..");
    size_t len = std::strlen(text);
    while (len > 2) {
      text[len] = '\0';
      if (ui_text_width(font, text) <= room_for_text) break;
      --len;
    }
    text[len] = '\0';
    std::strcat(text, "..");
  }
  ui_text(font, 575, y, theme_current().accent, text);
}

// One address button; returns whether it was pressed with an address behind it.
bool address_button(int x, int y, const char* label, bool present) {
  const Theme& t = theme_current();
  int w = L.address_button_w, h = L.address_button_h;
  ui_fill_rect(x, y, w, h, Rgb{0, 0, 0});
  // Hovering counts only when there is an address, so a button without one neither lights up nor
  // reports a press.
  bool hovered = present && ui_hovered(x, y, w, h);
  if (hovered) {
    ui_fill_rect(x, y, w, h,
                 Rgb{static_cast<uint8_t>(t.accent.r / 4), static_cast<uint8_t>(t.accent.g / 4),
                     static_cast<uint8_t>(t.accent.b / 4)});
  }
  Rgb colour = present ? t.accent : t.dim;
  ui_draw_rect(x, y, w, h, colour);
  TTF_Font* font = g_app.font_small;
  ui_text(font, x + (w - ui_text_width(font, label)) / 2, y + (h - ui_font_height(font)) / 2,
          present ? t.accent : hint_colour(), label);
  return hovered && g_app.clicked;
}

// Draws one room row and reports the click on it: 4 or 6 for an address button, 0 for the
// row, -1 for none.
int draw_room_row(const RoomEntry& room, int top) {
  const Theme& t = theme_current();
  const Box& list = L.room_list;
  // The row's own hover area is 40 pixels high while rows are 44 apart, so a click in the 4 pixel
  // gap between two rows chooses neither.
  bool hovered = ui_hovered(list.x, top, list.w, L.room_row_height);
  if (hovered) {
    // The accent at about a fifth of its strength: a channel of 255 gives 255 * 205 / 1024 = 51.
    // The multiplication has to come first, as 205 / 1024 alone is 0 in integers.
    ui_fill_rect(list.x, top, list.w, L.room_row_height,
                 Rgb{static_cast<uint8_t>(t.accent.r * 205 / 1024),
                     static_cast<uint8_t>(t.accent.g * 205 / 1024),
                     static_cast<uint8_t>(t.accent.b * 205 / 1024)});
    ui_draw_rect(list.x, top, list.w, L.room_row_height, t.accent);
  }
  char text[160];
  room_first_line(room, g_settings.irc_nick, text, sizeof text);
  // Three lines 14 pixels apart, so that their ink never meets.
  int first_w = ui_text(g_app.font_small, 575, top, name_colour(room.nick), text);
  if (room_label_shown(room)) {
    char label[sizeof room.label];
    // The label is cut in a copy because the room is only read here. The room left for it starts 8
    // pixels after the first line's text: with first_w 120 that is 798 - (575 + 120 + 8) = 95
    // pixels.
    text_copy(label, sizeof label, room.label);
    int room_for_label = L.room_label_right - (575 + first_w + 8);
    ui_cut_to_width(g_app.font_small, label, sizeof label, room_for_label);
    // Measured again after the cut, so that the shortened label still ends exactly at
    // room_label_right.
    int w = ui_text_width(g_app.font_small, label);
    ui_text(g_app.font_small, L.room_label_right - w, top, hint_colour(), label);
  }
  if (room_mode_shown(room)) draw_room_mode(room, top + 14);
  room_address_line(room, text, sizeof text);
  ui_text(g_app.font_small, 575, top + 28, hint_colour(), text);
  int by = top + L.address_button_y;
  // Both buttons are drawn before either result is returned; returning straight after a press on
  // v4 would leave v6 undrawn in this frame.
  bool v4 = address_button(L.v4_button_x, by, "v4", room_has_ipv4(room));
  bool v6 = address_button(L.v6_button_x, by, "v6", room_has_ipv6(room));
  if (v4) return 4;
  if (v6) return 6;
  // Tested apart from the two results above, because a button without an address reports nothing.
  // Without this a click on such a dim button would count as a click on the row and choose the
  // room.
  bool on_button = ui_hovered(L.v4_button_x, by, L.address_button_w, L.address_button_h) ||
                   ui_hovered(L.v6_button_x, by, L.address_button_w, L.address_button_h);
  return (hovered && g_app.clicked && !on_button) ? 0 : -1;
}

void draw_scroll_bar() {
  const Theme& t = theme_current();
  const Box& s = L.scroll_track;
  ui_fill_rect(s.x, s.y, s.w, s.h, Rgb{4, 8, 4});
  ui_draw_rect(s.x, s.y, s.w, s.h, t.dim);
  int top = 0, height = 0;
  // The thumb's top is relative to the track, hence the s.y added below. When rooms_thumb returns
  // false the track stays empty.
  if (rooms_thumb(room_rows_count(), rooms_scroll, &top, &height)) {
    ui_fill_rect(s.x, s.y + top, s.w, height, t.accent);
  }
}

void draw_rooms_panel() {
  const Theme& t = theme_current();
  const Box& p = L.rooms_panel;
  ui_panel(p.x, p.y, p.w, p.h);
  ui_text(g_app.font_ui, 575, 58, t.accent, "// ROOMS");
  ui_line(571, 82, 880, 82, t.dim);
  // Rooms heard on the local network come first, marked "[LAN]".
  int count = room_rows_count();
  // Clamped on each draw, before any row is read: the wheel may have moved past the last room, and
  // the list may have become shorter since the previous frame.
  rooms_scroll = rooms_scroll_clamp(rooms_scroll, count);
  ui_clip_push(L.room_list);
  int chosen = -1, choice = -1;
  // room_row is handed this scratch entry for each row, so the reference it returns may point to
  // storage that the next call reuses. The pressed room is therefore copied whole into
  // chosen_room.
  RoomEntry row_scratch;
  RoomEntry chosen_room;
  for (int row = 0; row < kRoomRowsShown; ++row) {
    int index = rooms_scroll + row;
    if (index >= count) break;
    const RoomEntry& room = room_row(index, &row_scratch);
    int pressed = draw_room_row(room, L.room_list.y + row * L.room_row_pitch);
    if (pressed >= 0) {
      chosen = index;
      choice = pressed;
      chosen_room = room;
    }
  }
  if (count == 0) {
    ui_text(g_app.font_small, 575, 92, hint_colour(), "(waiting for rooms...)");
  }
  ui_clip_pop();
  draw_scroll_bar();
  // Chosen after drawing: the choice leaves the screen, the rows above are already shown.
  if (chosen >= 0) room_choose(chosen_room, choice);
}

void draw_users_panel() {
  const Theme& t = theme_current();
  const Box& p = L.users_panel;
  ui_panel(p.x, p.y, p.w, p.h);
  ui_text(g_app.font_ui, 575, 366, t.accent, "// USERS");
  ui_line(571, 390, 880, 390, t.dim);
  char text[40];
  irc_users_caption(text, sizeof text);
  ui_text(g_app.font_small, 575, 394, hint_colour(), text);
  const Box& list = L.user_list;
  ui_clip_push(list);
  // Nicks fill the rows from left to right, three to a row: i = 7 lands in row 2, column 1, at y
  // 414 + 28 = 442 and x 571 + 103 = 674.
  for (int i = 0; i < g_irc.user_count; ++i) {
    int top = list.y + (i / 3) * L.user_row_h;
    // Stops at the first row that would touch the lower edge. Row 7 starts at 512 and passes (525
    // < 528), row 8 starts at 526 and does not, so at most 8 rows or 24 nicks are drawn.
    if (top + 13 >= L.user_list_bottom) break;
    text_copy(text, sizeof text, g_irc.users[i]);
    ui_cut_to_width(g_app.font_small, text, sizeof text, L.user_name_w);
    // The colour is taken from the whole nick and not from the cut copy, so shortening the text
    // cannot change it.
    ui_text(g_app.font_small, list.x + (i % 3) * L.user_column_w, top, name_colour(g_irc.users[i]),
            text);
  }
  ui_clip_pop();
}

// Puts the own address on the clipboard and, in a channel, into the chat input so that
// Return posts it.
void offer_address(const char* clip_text, const char* family_word, const char* address) {
  clipboard_put_native(clip_text);
  status_set("COPIED YOUR %s: %s", family_word, clip_text);
  if (g_irc.state == IRC_IN_CHANNEL) {
    // Replaces whatever was typed in the chat input, and does not send it. Outside a channel the
    // input is left alone and only the clipboard and the status line change.
    std::snprintf(g_irc_chat_input, kChatInputSize, "my %s: %s (port %d)", family_word, address,
                  g_lobby.lobby_port);
  }
}

void copy_own_ipv4() {
  char address[22];
  // While hosting, the address already held in own_ipv4 is preferred if it is valid; in other
  // cases one is detected on this PC. The check after the branch covers both sources, so nothing
  // reaches the clipboard without passing it.
  if (g_lobby.hosting && is_valid_ipv4(own_ipv4)) {
    std::snprintf(address, sizeof address, "%s", own_ipv4);
  } else {
    detect_local_ipv4(address);
  }
  if (!is_valid_ipv4(address)) {
    status_set("could not detect a valid IPv4 on this PC");
    return;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%s:%d", address, g_lobby.lobby_port);
  offer_address(text, "IPv4", address);
}

void copy_own_ipv6() {
  char address[65];
  // Stricter than the check further down: the held address is taken only if it is global, while a
  // detected one may also pass as merely usable. A held address that is not global therefore leads
  // to detection, not to an error.
  if (g_lobby.hosting && own_ipv6[0] && is_global_ipv6(own_ipv6)) {
    std::snprintf(address, sizeof address, "%s", own_ipv6);
  } else {
    detect_local_ipv6(address);
  }
  if (!address[0] || !(is_global_ipv6(address) || is_usable_ipv6(address))) {
    status_set("no IPv6 detected on this PC (only IPv4)");
    return;
  }
  // The clipboard gets the bare address here, unlike IPv4, where the port is appended after a
  // colon. For IPv6 the port appears only in the chat line that offer_address writes.
  offer_address(address, "IPv6", address);
}

void draw_buttons() {
  const Box& h = L.host_button;
  if (ui_button(h.x, h.y, h.w, h.h, "[ HOST GAME ]", 1)) {
    // Both this button and JOIN GAME note that the form was opened from the IRC screen and set the
    // role before switching. Hosting must be written each time, since the flag may still hold the
    // role of an earlier visit.
    g_app.return_to_irc = 1;
    g_lobby.hosting = 1;
    g_app.screen = HOST_CFG;
  }
  const Box& j = L.join_button;
  if (ui_button(j.x, j.y, j.w, j.h, "[ JOIN GAME ]", 1)) {
    g_app.return_to_irc = 1;
    g_lobby.hosting = 0;
    g_app.screen = JOIN_CFG;
  }
  const Box& m = L.menu_button;
  if (ui_button(m.x, m.y, m.w, m.h, "< MENU", 1)) g_app.screen = MENU;
  const Box& c = L.connection_button;
  // Read once, so the label and the action of this call agree even though the action itself
  // changes the connection. An open socket counts as online whatever the IRC state, so a press
  // during registration disconnects.
  bool offline = g_irc.socket == NET_NO_SOCKET;
  if (ui_button(c.x, c.y, c.w, c.h, offline ? "[ RECONN ]" : "[ DISC ]", 1)) {
    if (offline) {
      irc_connect();
    } else {
      irc_disconnect();
      g_app.return_to_irc = 0;
      status_set("IRC DISCONNECTED");
    }
  }
  // The way to another server, offered here because a refused one is retried from here.
  const Box& st = L.settings_button;
  if (ui_small_button(st.x, st.y, st.w, st.h, "[ SETTINGS ]", 1)) g_app.screen = IRC_CFG;
  const Box& v4 = L.copy_v4_button;
  if (ui_button(v4.x, v4.y, v4.w, v4.h, "[ COPY v4 ]", 1)) copy_own_ipv4();
  const Box& v6 = L.copy_v6_button;
  if (ui_button(v6.x, v6.y, v6.w, v6.h, "[ COPY v6 ]", 1)) copy_own_ipv6();
}
}  // namespace

void irc_lobby_screen_return() {
  // The callback needs no capture because the input buffer is a global; it submits the text as it
  // stands when it is called.
  chat_input_return(g_irc_chat_input, [] { irc_chat_submit(g_irc_chat_input); });
}

void irc_lobby_screen_tab() { chat_input_focus(g_irc_chat_input); }

void irc_lobby_screen_wheel(int dy) {
  const Box& p = L.rooms_panel;
  // The whole panel counts, heading and scroll bar included, not just the rows.
  if (ui_hovered(p.x, p.y, p.w, p.h)) {
    // A positive dy moves towards the first room: from 2, a dy of 3 would give -1 and becomes 0,
    // while a dy of -1 gives 3. The upper end is left to the clamp in draw_rooms_panel, which
    // knows the room count.
    rooms_scroll = rooms_scroll - dy < 0 ? 0 : rooms_scroll - dy;
  } else {
    chat_view_scroll(&irc_log, dy);
  }
}

int irc_lobby_rooms_scroll() { return rooms_scroll; }
void irc_lobby_rooms_scroll_reset() { rooms_scroll = 0; }

// The text for IRC_IN_CHANNEL names one fixed channel. irc_header_state handles that state itself,
// with the channel actually viewed, before it falls back to this function.
const char* irc_state_word(int state) {
  switch (state) {
    case IRC_REGISTERING: return "CONNECTING...";
    case IRC_WELCOMED: return "REGISTERED";
    case IRC_IN_CHANNEL: return "IN #TalvexLauncher";
    default: return "OFFLINE";
  }
}

void irc_header_title(char* out, size_t size) {
  int joined = 0;
  int refused = 0;
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) {
    joined += g_irc.lobby_joined[i] ? 1 : 0;
    refused += g_irc.lobby_refused[i] ? 1 : 0;
  }
  // The refused part appears only when there is something to report: with three lobbies, two
  // joined and one refused, the title ends in "[lobbies: 2/3, 1 refused]".
  if (refused > 0) {
    std::snprintf(out, size, "// IRC %s  [lobbies: %d/%d, %d refused]", g_irc.chat_channel, joined,
                  IRC_LOBBY_COUNT, refused);
  } else {
    std::snprintf(out, size, "// IRC %s  [lobbies: %d/%d]", g_irc.chat_channel, joined, IRC_LOBBY_COUNT);
  }
}

void irc_users_caption(char* out, size_t size) {
  std::snprintf(out, size, "%d in channel", irc_member_count());
}

void irc_header_state(char* out, size_t size) {
  int left = irc_reconnect_seconds_left();
  // The order of the tests matters. A planned reconnect comes first, so its countdown is shown
  // instead of a plain "OFFLINE"; it needs both a closed socket and a count that is not negative,
  // and 0 still shows as "0s".
  if (g_irc.socket == NET_NO_SOCKET && left >= 0) {
    std::snprintf(out, size, "OFFLINE, RECONNECTING IN %ds", left);
  } else if (g_irc.state == IRC_IN_CHANNEL) {
    std::snprintf(out, size, "IN %s", g_irc.chat_channel);
  } else if (g_irc.state == IRC_WELCOMED && g_irc.lobby_refused[0] && g_irc.lobby_refused[1] &&
             g_irc.lobby_refused[2]) {
    std::snprintf(out, size, "REGISTERED, NO LOBBY CHANNEL");
  } else {
    std::snprintf(out, size, "%s", irc_state_word(g_irc.state));
  }
}

// The buttons come last, so connecting or disconnecting takes effect after the header and the
// panels have read g_irc for this frame. A room chosen in the rooms panel does not cut the drawing
// short: the users and the buttons still follow.
void draw_irc_lobby_screen() {
  draw_header();
  draw_channel_panel();
  draw_rooms_panel();
  draw_users_panel();
  draw_buttons();
}
