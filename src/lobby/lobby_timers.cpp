// The lobby's timed jobs: shared-argument propagation and the host's ping round.
#include <cstring>

#include "lobby/host_links.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr uint32_t ARGS_SETTLE_MS = 600;
constexpr uint32_t PING_ROUND_MS = 3000;

// Notes edits of shared_args; true when a settled edit is due to be sent now.
bool args_edit_due(uint32_t now) {
  LobbyState& l = g_lobby;
  // The snapshot holds the text last seen, so each further edit restarts the settle time and
  // typing does not send every keystroke.
  if (std::strcmp(l.shared_args, l.args_snapshot) != 0) {
    l.args_changed_at = now;
    text_copy(l.args_snapshot, sizeof l.args_snapshot, l.shared_args);
  }
  // Text edited back to what was last sent cancels the pending send.
  if (std::strcmp(l.shared_args, l.args_sent) == 0) {
    l.args_changed_at = 0;
    return false;
  }
  // Zero means no edit is pending; the unsigned difference stays right when the millisecond clock
  // wraps.
  return l.args_changed_at != 0 && now - l.args_changed_at >= ARGS_SETTLE_MS;
}
}  // namespace

void args_sync_tick() {
  uint32_t now = clock_ms();
  if (g_lobby.hosting) {
    if (!args_edit_due(now)) return;
    broadcast_args();
    // Without this the same edit would be due again on the next tick for as long as args_sent
    // differs.
    g_lobby.args_changed_at = 0;
    host_drop_dead_links();
    return;
  }
  // Edits are not even noted while locked, so one made meanwhile is noticed, and its settle time
  // begins, once the lock is lifted.
  if (g_lobby.args_locked || g_lobby.host_link == NET_NO_SOCKET) return;
  if (!args_edit_due(now)) return;
  client_sendf("SETARGS %s", g_lobby.shared_args[0] ? g_lobby.shared_args : "_");
  text_copy(g_lobby.args_sent, sizeof g_lobby.args_sent, g_lobby.shared_args);
  g_lobby.args_changed_at = 0;
}

void ping_round() {
  if (!g_lobby.hosting) return;
  uint32_t now = clock_ms();
  // A ping_round_at of zero lets the first round run at once.
  if (g_lobby.ping_round_at != 0 && now - g_lobby.ping_round_at < PING_ROUND_MS) return;
  g_lobby.ping_round_at = now;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (host_slot_listening(k) && !g_players.slots[k].is_local) host_sendf(k, "PING %u", now);
  }
  broadcast_table();
  host_drop_dead_links();
}
