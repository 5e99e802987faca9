/*
 * Turns a slot's fingerprint report into a short warning and logs it to the chat when it changes.
 * The log pass runs over every slot and compares the fresh text with the one remembered for that
 * slot.
 */
#include "lobby/player_files.h"

#include <cstring>

#include "app/message_log.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {
// The text last logged per slot, with the name it was said of.
struct Said {
  char name[24];
  char text[64];
};
Said g_said[MAX_PLAYERS];
}  // namespace

void player_files_missing(int k, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (!fingerprint_row_known(k)) return;
  const GameFingerprints& fp = g_fp_rows[k].fp;
  // Either text begins with the four characters "(!) ", which the log line skips with text + 4.
  if (fp.exe.state == FP_MISSING) text_copy(out, size, "(!) no executable");
  if (fp.grp.state != FP_MISSING) return;
  text_append(out, size, out[0] ? ", no DUKE3D.GRP" : "(!) no DUKE3D.GRP");
}

bool player_files_compared(int k) {
  return fingerprint_row_known(k) && fingerprint_row_known(fingerprint_host_row());
}

void player_files_log_changes() {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    Said& said = g_said[k];
    char text[64];
    player_files_missing(k, text, sizeof text);
    // Another name in the slot forgets the old text, so the same warning is logged again for the
    // newcomer.
    if (std::strcmp(said.name, s.name) != 0) said = Said{};
    if (std::strcmp(said.text, text) == 0) continue;
    text_copy(said.name, sizeof said.name, s.name);
    // Empty text is stored too, so a warning that clears and returns is logged again.
    text_copy(said.text, sizeof said.text, text);
    // The player himself was told when he pressed PLAY.
    if (text[0] && !s.is_local) chat_log_add("!! %s cannot mark ready: %s !!", s.name, text + 4);
  }
}
