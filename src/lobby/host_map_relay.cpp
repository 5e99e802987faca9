#include "lobby/host_map_relay.h"

#include "lobby/host_links.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "platform/text_copy.h"

namespace {
int g_rx_slot = -1;  // the client whose MAPSTART opened the reception

bool from_sender(int k) { return map_rx_active() && k == g_rx_slot; }
}  // namespace

void host_map_start(int k, const char* arg) {
  // One reception at a time: another player's upload is never cut off by a newcomer.
  if (map_rx_active() && k != g_rx_slot) {
    host_sendf(k, "MAPABORT %s", MAPABORT_BUSY);
    return;
  }
  map_rx_start(arg);
  g_rx_slot = map_rx_active() ? k : -1;
}

void host_map_chunk(int k, const char* arg) {
  if (from_sender(k)) map_rx_chunk(arg);
}

void host_map_abort(int k, const char* arg) {
  if (map_rx_active() && k != g_rx_slot) return;
  map_rx_abort(arg);
  g_rx_slot = -1;
}

void host_map_end(int k) {
  if (!from_sender(k)) return;
  char name[80];
  text_copy(name, sizeof name, map_rx_name());
  char path[260];
  map_target_path(name, path);
  int complete = map_rx_end();
  g_rx_slot = -1;
  if (!complete || !name[0]) return;
  // Each stream ends on its own; a failed one costs that player the map, never its seat.
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    const PlayerSlot& s = g_players.slots[j];
    if (j == k || !s.in_use || s.is_local || host_link_dead(j)) continue;
    if (!host_slot_listening(j)) continue;
    map_send_file(j, path);
  }
}

void host_map_slot_gone(int k) {
  if (!from_sender(k)) return;
  map_rx_reset();
  g_rx_slot = -1;
}

int host_map_rx_percent(int k) { return from_sender(k) ? map_rx_percent() : -1; }
