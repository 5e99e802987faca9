// What the host sends to every client: the table, the map choice, the shared arguments.
#include <cstdio>

#include "lobby/host_links.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {
const char* or_text(const char* text, const char* fallback) { return text[0] ? text : fallback; }

void format_peer(int k, bool for_itself, char* out, size_t size) {
  const PlayerSlot& s = g_players.slots[k];
  std::snprintf(out, size, "PEER %d %s %s %d %d %s %d %d %s", k, or_text(s.name, "???"),
                for_itself ? "*" : or_text(s.address, "?"), s.game_port, s.ready ? 1 : 0,
                or_text(s.ipv4, "-"), s.ping_ms, s.team, or_text(s.exe, "?"));
}

// The table goes out at most once a frame, however many changes asked for it: a player
// toggling READY or a crowd of joins and leaves is one table, not one each.
bool g_table_due = false;
}  // namespace

void broadcast_table() { g_table_due = true; }

void host_table_flush() {
  bool due = g_table_due;
  g_table_due = false;
  if (!due || !g_lobby.hosting) return;
  for (int r = 0; r < MAX_PLAYERS; ++r) {
    if (!host_slot_listening(r) || host_link_dead(r)) continue;
    host_sendf(r, "PEERCLR");
    for (int k = 0; k < MAX_PLAYERS && !host_link_dead(r); ++k) {
      // A connection still greeting is no player: no row, so no netlist.txt line either.
      if (!slot_is_player(g_players.slots[k])) continue;
      char line[256];
      format_peer(k, k == r, line, sizeof line);
      host_sendf(r, "%s", line);
    }
  }
}

void broadcast_map() { host_send_all("MAP %s", g_lobby.selected_map); }

void send_args_to_slot(int k) {
  if (!g_lobby.hosting || !host_slot_listening(k)) return;
  host_sendf(k, "ARGSLOCK %d", g_lobby.args_locked ? 1 : 0);
  host_sendf(k, "SETARGS %s", or_text(g_lobby.shared_args, "_"));
  host_sendf(k, "GAMEMODE %s", or_text(g_lobby.game_mode, "_"));
}

void broadcast_args() {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    if (s.in_use && !s.is_local) send_args_to_slot(k);
  }
  text_copy(g_lobby.args_sent, sizeof g_lobby.args_sent, g_lobby.shared_args);
}
