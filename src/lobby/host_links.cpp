/*
 * Carries lines from the host to its clients and removes the clients whose links fail. Sending
 * only queues text; host_pump_links later writes the queues and sets a mark in g_dead where that
 * fails. A marked slot stays seated but receives nothing more until host_drop_dead_links releases
 * it, so no slot is freed in the middle of a sending loop.
 */
#include "lobby/host_links.h"

#include <cstdarg>
#include <cstdio>

#include "app/app_state.h"
#include "app/console_print.h"
#include "app/message_log.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/host_map_relay.h"
#include "lobby/host_strangers.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"

namespace {
bool g_dead[MAX_PLAYERS];
bool g_dropping = false;

bool valid_index(int k) { return k >= 0 && k < MAX_PLAYERS; }
}  // namespace

bool host_slot_listening(int k) {
  if (!valid_index(k)) return false;
  const PlayerSlot& s = g_players.slots[k];
  return s.in_use && s.authed && s.greeted && s.sock != NET_NO_SOCKET;
}

int host_sendf(int k, const char* fmt, ...) {
  if (!valid_index(k)) return -1;
  PlayerSlot& s = g_players.slots[k];
  if (!s.in_use || s.sock == NET_NO_SOCKET || g_dead[k]) return -1;
  va_list ap;
  va_start(ap, fmt);
  link_vqueue_line(k, fmt, ap);
  va_end(ap);
  return 0;
}

void host_send_all(const char* fmt, ...) {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (!host_slot_listening(k) || g_dead[k]) continue;
    va_list ap;
    // Formatting uses up the argument list, so each slot needs a fresh start of it.
    va_start(ap, fmt);
    link_vqueue_line(k, fmt, ap);
    va_end(ap);
  }
}

void host_mark_dead(int k) {
  if (valid_index(k)) g_dead[k] = true;
}

bool host_link_dead(int k) { return valid_index(k) && g_dead[k]; }

void host_link_clear(int k) {
  if (valid_index(k)) g_dead[k] = false;
}

// The order matters: the map and fingerprint state tied to the slot goes first, then the last
// lines are flushed, and only then are the link and the slot given up. The dead mark is cleared at
// the end, or the next connection in this slot could not be sent to.
void host_release_slot(int k) {
  if (!valid_index(k)) return;
  host_map_slot_gone(k);
  fingerprint_slot_freed(k);
  // A last line (DENY, QUIT) still goes out when the socket has room for it.
  if (!g_dead[k]) link_flush_now(k);
  link_forget(k);
  slot_free(k);
  g_dead[k] = false;
}

void host_pump_links() {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    if (!s.in_use || s.is_local || s.sock == NET_NO_SOCKET || g_dead[k]) continue;
    if (!link_pump(k)) g_dead[k] = true;
  }
}

void host_links_reset() {
  for (bool& d : g_dead) d = false;
}

void host_drop_slot(int k) {
  if (host_slot_is_stranger(k)) {
    host_stranger_gone(k);
    return;
  }
  PlayerSlot& s = g_players.slots[k];
  chat_log_add("*** %s DROPPED ***", s.name[0] ? s.name : "peer");
  // The leaving player is still seated and counted here, hence the minus one.
  int left = count_players() - 1;
  console_print("[HOST] %s left \xE2\x80\x94 %d player%s remaining\n", s.name, left,
                left == 1 ? "" : "s");
  host_release_slot(k);
  broadcast_table();
}

void host_drop_dead_links() {
  if (g_dropping) return;
  g_dropping = true;
  // Each drop broadcasts the table, which may find further dead links; at most eight.
  for (int round = 0; round <= MAX_PLAYERS; ++round) {
    int k = 0;
    while (k < MAX_PLAYERS && !g_dead[k]) ++k;
    if (k == MAX_PLAYERS) break;
    if (g_players.slots[k].in_use && g_players.slots[k].sock != NET_NO_SOCKET) {
      host_drop_slot(k);
    } else {
      // A mark on an empty slot is just cleared; left standing, it would be found again in every
      // round and hide the slots after it.
      g_dead[k] = false;
    }
  }
  g_dropping = false;
}
