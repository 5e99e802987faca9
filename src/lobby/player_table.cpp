/*
 * Holds the player slots and lobby state, and hands out, frees and counts slots. A slot passes
 * from free to in use to, on the host, greeted; only then does a remote one count as a player.
 */
#include "lobby/player_table.h"

#include <cstring>

PlayerTable g_players;
LobbyState g_lobby;

namespace {
void slot_reset(PlayerSlot* slot) {
  std::memset(slot, 0, sizeof *slot);
  slot->sock = NET_NO_SOCKET;
}

// Sockets start at -1 before main runs, so nothing ever mistakes descriptor 0 for a link.
struct TableStart {
  TableStart() { table_init(); }
} g_table_start;
}  // namespace

void table_init() {
  for (PlayerSlot& slot : g_players.slots) slot_reset(&slot);
}

int slot_alloc() {
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    PlayerSlot* slot = &g_players.slots[i];
    if (!slot->in_use) {
      slot_reset(slot);
      slot->in_use = 1;
      return i;
    }
  }
  return -1;
}

void slot_free(int index) {
  if (index < 0 || index >= MAX_PLAYERS) return;
  PlayerSlot* slot = &g_players.slots[index];
  // Must precede the reset, which overwrites the socket handle.
  if (slot->sock != NET_NO_SOCKET) net_close(slot->sock);
  slot_reset(slot);
}

void table_clear() {
  for (PlayerSlot& slot : g_players.slots) {
    // Unlike slot_free, this closes no socket.
    if (slot.in_use) slot_reset(&slot);
  }
}

int count_players() {
  int n = 0;
  for (const PlayerSlot& slot : g_players.slots) n += slot.in_use ? 1 : 0;
  return n;
}

bool slot_is_player(const PlayerSlot& slot) {
  // On a client every slot in use counts; the host also needs a greeting from remote ones.
  return slot.in_use && (slot.is_local || !g_lobby.hosting || slot.greeted);
}

bool all_ready() {
  int n = 0;
  for (const PlayerSlot& slot : g_players.slots) {
    if (!slot_is_player(slot)) continue;
    if (!slot.ready) return false;
    ++n;
  }
  // A lone ready player gives n = 1, so false.
  return n >= 2;
}
