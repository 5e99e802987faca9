/*
 * Folds the lobby, IRC, LAN room, focus and screen state into one 64-bit number, so that a change
 * in what is hashed can be noticed without keeping a copy of it. One running hash is passed
 * through the helpers in a fixed order, each mixing its values into what came before. Nothing is
 * kept between calls, and the state is only read.
 */
#include <cstring>

#include "app/app_state.h"
#include "window/frame_change.h"
#include "irc/irc_session.h"
#include "lan/lan_rooms.h"
#include "lobby/player_table.h"
#include "ui/text_entry.h"

namespace {
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void text(const char* s) { bytes(s, std::strlen(s)); }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

void add_players(Fnv* f) {
  for (const PlayerSlot& s : g_players.slots) {
    f->value(s.in_use);
    // A free slot adds only its flag, so leftovers of a departed player cannot alter the result.
    if (!s.in_use) continue;
    f->text(s.name);
    f->text(s.address);
    f->value(s.ready);
    f->value(s.ping_ms);
    f->value(s.team);
    f->text(s.exe);
  }
}

void add_room(Fnv* f) {
  f->value(g_lobby.hosting);
  f->value(g_lobby.my_index);
  f->value(g_lobby.args_locked);
  f->value(g_lobby.game_running);
  f->text(g_lobby.selected_map);
  f->text(g_lobby.room_exe);
  f->text(g_lobby.game_mode);
  f->text(g_lobby.shared_args);
}

void add_irc(Fnv* f) {
  f->value(g_irc.state);
  f->text(g_irc.chat_channel);
  f->text(g_irc.nick);
  f->value(irc_reconnect_seconds_left());
  // Two flags packed into one value: with flags of 0 or 1, joined gives 1, refused 2, both 3.
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) f->value(g_irc.lobby_joined[i] | (g_irc.lobby_refused[i] << 1));
  f->value(g_irc.user_count);
  f->value(g_irc.users_unlisted);
  // The full count is hashed above, but names only up to IRC_MAX_USERS.
  for (int i = 0; i < g_irc.user_count && i < IRC_MAX_USERS; ++i) f->text(g_irc.users[i]);
  f->value(g_irc.room_count);
  for (int i = 0; i < g_irc.room_count && i < IRC_MAX_ROOMS; ++i) {
    const RoomEntry& r = g_irc.rooms[i];
    f->text(r.nick);
    f->text(r.label);
    f->text(r.mode);
    f->value(r.locked);
    f->value(r.port);
  }
}
void add_lan_rooms(Fnv* f) {
  f->value(g_lan_rooms.count);
  for (int i = 0; i < g_lan_rooms.count; ++i) {
    const LanRoom& r = g_lan_rooms.rooms[i];
    f->text(r.name);
    f->text(r.ipv4);
    f->text(r.ipv6);
    f->text(r.label);
    f->text(r.mode);
    f->value(r.port);
    f->value(r.locked);
    f->value(r.players);
  }
}
}  // namespace

uint64_t frame_visible_fingerprint() {
  Fnv f;
  f.value(g_app.screen);
  // A pointer: its address is hashed, not the theme's contents.
  f.value(g_app.theme);
  f.value(g_app.credits_shown);
  f.value(g_app.matrix_fx);
  f.value(g_focus.field);
  f.value(g_focus.caret);
  f.value(g_focus.selected);
  // The address alone would miss typing within the same field; with no focus it is null, which
  // strlen cannot take.
  if (g_focus.field) f.text(g_focus.field);
  add_players(&f);
  add_room(&f);
  add_irc(&f);
  add_lan_rooms(&f);
  return f.h;
}
