// What the player does in the lobby, on the host and on a client: ready, team,
// executable, chat, alert, the start of the match and the host's kick.
#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/window_hooks.h"
#include "irc/irc_ops.h"
#include "launch/launch_ops.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/host_links.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/reach_ops.h"
#include "platform/clock.h"
#include "platform/sleep.h"
#include "platform/text_copy.h"

namespace {
PlayerSlot* own_slot() {
  int k = g_lobby.my_index;
  return k >= 0 && k < MAX_PLAYERS ? &g_players.slots[k] : nullptr;
}
}  // namespace

void launch_when_all_ready() {
  if (all_ready()) start_launch("*** ALL PLAYERS READY - LAUNCHING ***");
}

void toggle_ready() {
  PlayerSlot* me = own_slot();
  if (!me) return;
  me->ready = me->ready ? 0 : 1;
  if (!g_lobby.hosting) {
    client_sendf("READY %d", me->ready);
    return;
  }
  chat_log_add("-- %s %s --", g_settings.player_name,
               me->ready ? "ACTIVATED PLAY" : "DE-ACTIVATED PLAY");
  broadcast_table();
  launch_when_all_ready();
}

void start_launch(const char* announce) {
  // The lobby keeps being served below, and a READY 0 / READY 1 handled there must not
  // start this match a second time.
  if (g_lobby.launching) return;
  if (g_lobby.game_running) {
    chat_log_add("-- launch ignored: game already running --");
    return;
  }
  if (g_lobby.hosting && fingerprint_hold_launch()) {
    // Held, not started: the next PLAY of the host is the one that starts.
    if (PlayerSlot* me = own_slot()) me->ready = 0;
    broadcast_table();
    return;
  }
  if (announce) chat_log_add("%s", announce);
  reach_warn_at_launch();
  g_lobby.launching = 1;
  host_table_flush();
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (!host_slot_listening(k)) continue;
    host_sendf(k, "FRAGLIMIT %d", g_lobby.frag_limit);
    host_sendf(k, "LAUNCH");
  }
  for (int i = 0; i < 5; ++i) {
    lobby_poll();
    platform_sleep_ms(50);
  }
  launch_game();
  g_lobby.launching = 0;
}

void force_start() {
  for (PlayerSlot& s : g_players.slots) {
    if (s.in_use) s.ready = 1;
  }
  broadcast_table();
  start_launch();
}

void kick_player(int i) {
  if (!g_lobby.hosting || i < 0 || i >= MAX_PLAYERS) return;
  PlayerSlot& s = g_players.slots[i];
  if (!s.in_use || s.is_local) return;
  if (s.sock != NET_NO_SOCKET && host_sendf(i, "QUIT kicked_by_host") == 0) {
    link_flush_now(i);
    platform_sleep_ms(40);
  }
  chat_log_add("*** %s WAS KICKED BY HOST ***", s.name[0] ? s.name : "peer");
  host_release_slot(i);
  broadcast_table();
}

void set_team(int t) {
  if (t < 0 || t > 4) return;
  g_lobby.team_choice = t;
  if (PlayerSlot* me = own_slot()) me->team = t;
  if (g_lobby.hosting) {
    broadcast_table();
  } else {
    client_sendf("SETTEAM %d", t);
  }
}

void switch_executable() {
  char e[64];
  text_copy(e, sizeof e, exe_file_name(g_settings.exe_path));
  if (PlayerSlot* me = own_slot()) text_copy(me->exe, sizeof me->exe, e);
  if (!g_lobby.hosting) {
    client_sendf("MYEXE %s", e);
    chat_log_add("-- you switched port to %s --", e);
    return;
  }
  text_copy(g_lobby.room_exe, sizeof g_lobby.room_exe, e);
  host_send_all("HOSTEXE %s", e);
  broadcast_table();
  // Only a room hosted from the IRC lobby is public: one hosted from the menu was never
  // announced and would never be withdrawn.
  if (g_app.return_to_irc && irc_in_channel()) room_announce();
  chat_log_add("-- host switched port to %s --", e);
}

void send_chat(const char* text) {
  if (!g_lobby.hosting) {
    client_sendf("CHAT %s", text);
    return;
  }
  chat_log_add("<%s> %s", g_settings.player_name, text);
  host_send_all("CHAT %s %s", g_settings.player_name, text);
}

void send_alert() {
  uint32_t now = clock_ms();
  if (g_lobby.alert_at != 0 && now - g_lobby.alert_at < 10000) {
    chat_log_add("-- /alert is on cooldown (10 s), wait a moment --");
    return;
  }
  g_lobby.alert_at = now;
  if (!g_lobby.hosting) {
    client_sendf("ALERT _");
    return;
  }
  chat_log_add("*** ALERT by %s ***", g_settings.player_name);
  sound_alert();
  host_send_all("ALERT %s", g_settings.player_name);
}
