#include <cstring>

#include "app/app_state.h"
#include "app/settings.h"
#include "args/args_schema.h"
#include "irc/irc_session.h"
#include "irc/irc_ops.h"
#include "irc/room_text.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr uint32_t ANNOUNCE_EVERY_MS = 30000;

const char* file_name_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

}  // namespace

// What is played: the schema's own title when it has one, else the executable's name.
const char* room_own_label() {
  const char* title = g_args_schema.title;
  if (title[0] && !irc_text_ieq(title, SCHEMA_DEFAULT_TITLE)) return title;
  const char* exe = file_name_part(g_settings.exe_path);
  return exe[0] ? exe : "?";
}

namespace {
// Sends the announcement to the joined lobby channels (only to `only` when it is 0..2);
// false when the room has no usable address yet.
bool announce_to(int only) {
  const char* ipv4 = is_valid_ipv4(own_ipv4) ? own_ipv4 : "-";
  const char* ipv6 = (own_ipv6[0] && is_global_ipv6(own_ipv6)) ? own_ipv6 : "-";
  // A room without an address cannot be joined: wait until discovery found one (the tick
  // comes back every frame until then).
  if (ipv4[0] == '-' && ipv6[0] == '-') return false;
  const char* label = room_own_label();
  const char* mode = g_lobby.game_mode[0] ? g_lobby.game_mode : "-";
  int locked = (g_settings.room_password_on && g_settings.room_password[0]) ? 1 : 0;
  int port = g_lobby.lobby_port;
  char text[IRC_LINE_SIZE];
  room_text_write(text, sizeof text, ipv4, ipv6, port, locked, label, mode);
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) {
    if (!g_irc.lobby_joined[i] || (only >= 0 && i != only)) continue;
    irc_sendf("PRIVMSG %s :!ROOM %s", IRC_LOBBY_CHANNELS[i], text);
  }
  room_upsert(g_irc.nick, ipv4, ipv6, port, locked, label, mode);
  return true;
}

bool announcing() { return g_irc.state == IRC_IN_CHANNEL && g_lobby.hosting && g_app.return_to_irc; }
}  // namespace

void room_announce() {
  if (announce_to(-1)) g_irc.last_announce_ms = clock_ms();
}

void room_announce_joined(int lobby) {
  // A lobby channel joined after the room went out (a slower JOIN, a rejoin) hears it at once.
  if (announcing() && g_irc.last_announce_ms != 0) announce_to(lobby);
}

void room_withdraw() {
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) {
    if (g_irc.lobby_joined[i]) irc_sendf("PRIVMSG %s :!ROOMOFF", IRC_LOBBY_CHANNELS[i]);
  }
}

void room_announce_tick() {
  if (!announcing()) return;
  bool never = g_irc.last_announce_ms == 0;
  if (never || clock_ms() - g_irc.last_announce_ms >= ANNOUNCE_EVERY_MS) room_announce();
}
