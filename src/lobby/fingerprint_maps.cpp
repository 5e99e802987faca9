// Host: a player without the selected map, or with other content under its name, is sent
// the host's copy without anyone asking.
#include <cstring>

#include "app/message_log.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/host_links.h"
#include "lobby/map_stream.h"
#include "lobby/map_transfer.h"
#include "platform/text_copy.h"

void fingerprint_send_missing_maps() {
  if (!g_lobby.hosting || !g_lobby.map_path[0]) return;
  int h = g_lobby.my_index;
  // A digest of the map selected before is no reason to send the one selected now.
  if (!fingerprint_row_known(h) || !fingerprint_own_current()) return;
  const FileFingerprint& own = g_fp_rows[h].fp.map;
  if (own.state != FP_HASHED) return;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (k == h) continue;
    FingerprintRow& row = g_fp_rows[k];
    // A stream of the selection (a send to all, a relayed upload) counts as this map
    // sent: the report still telling of the copy he had before is no reason for another.
    if (row.map_streamed[0]) {
      if (std::strcmp(row.map_streamed, g_lobby.map_path) == 0) {
        text_copy(row.map_sent, sizeof row.map_sent, own.hex);
      }
      row.map_streamed[0] = '\0';
    }
    if (!fingerprint_row_known(k) || !host_slot_listening(k)) continue;
    if (fingerprint_same_file(row.fp.map, own)) continue;
    // Once per player and map: a player that cannot keep it is not sent it forever.
    if (std::strcmp(row.map_sent, own.hex) == 0) continue;
    // A map already on its way (the selection's own send) needs no second copy.
    if (map_progress_percent(k) >= 0) continue;
    text_copy(row.map_sent, sizeof row.map_sent, own.hex);
    if (map_send_selection(k)) {
      chat_log_add("-- sending %s to %s: %s --", g_lobby.selected_map, row.name,
                   row.fp.map.state == FP_MISSING ? "they lack it" : "theirs differs");
    }
  }
}
