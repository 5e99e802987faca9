#include "lobby/host_map_relay.h"

#include "lobby/host_links.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_rate.h"
#include "platform/text_copy.h"

namespace {
int g_rx_slot = -1;  // the client whose MAPSTART opened the reception

bool from_sender(int k) { return map_rx_active() && k == g_rx_slot; }

// The uploader learns that its map was not taken, so that it does not count it as
// delivered.
void tell_uploader_refused(int k) { host_sendf(k, "MAPABORT %s", MAPABORT_REFUSED); }
}  // namespace

void host_map_start(int k, const char* arg) {
  // Each start opens a file on disk. A start dropped also ends the sender's earlier
  // reception, so that the chunks meant for the dropped one never feed it.
  if (!rate_allow(k, RATE_MAP_START)) {
    if (from_sender(k)) host_map_slot_gone(k);
    tell_uploader_refused(k);
    return;
  }
  // One reception at a time: another player's upload is never cut off by a newcomer.
  if (map_rx_active() && k != g_rx_slot) {
    host_sendf(k, "MAPABORT %s", MAPABORT_BUSY);
    return;
  }
  map_rx_start(arg);
  g_rx_slot = map_rx_active() ? k : -1;
  if (g_rx_slot < 0) tell_uploader_refused(k);
}

void host_map_chunk(int k, const char* arg) {
  if (!from_sender(k)) return;
  map_rx_chunk(arg);
  if (!map_rx_active()) tell_uploader_refused(k);
}

void host_map_abort(int k, const char* arg) {
  if (map_rx_active() && k != g_rx_slot) return;
  map_rx_abort(arg);
  g_rx_slot = -1;
}

void host_map_end(int k) {
  if (!from_sender(k)) return;
  int complete = map_rx_end();
  g_rx_slot = -1;
  if (!complete) {
    tell_uploader_refused(k);
    return;
  }
  rate_give_back_slot(k, RATE_MAP_START);
  char path[MAP_PATH_SIZE];
  text_copy(path, sizeof path, map_rx_stored_path());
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

void map_reception_tick() {
  int sender = g_rx_slot;
  if (!map_rx_expire()) return;
  g_rx_slot = -1;
  if (g_lobby.hosting && sender >= 0) tell_uploader_refused(sender);
}

int host_map_rx_percent(int k) { return from_sender(k) ? map_rx_percent() : -1; }
