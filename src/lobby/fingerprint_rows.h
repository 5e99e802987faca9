#pragma once
#include "lobby/fingerprint.h"
#include "lobby/player_table.h"

// The fingerprint reports by player slot (fingerprint_table.cpp), shared with the files
// that read them: marks and chat lines, the maps sent by themselves, the match report.
struct FingerprintRow {
  bool known;
  char name[24];          // the player the report belongs to
  GameFingerprints fp;
  uint32_t acted_at;      // host: when a report from this player was last acted on
  bool pending;           // host: the newest report that came sooner, acted on when due
  GameFingerprints pending_fp;
  char logged[128];       // the mark last said in the chat log
  char map_sent[41];      // host: the map digest this player was last sent
  bool told;              // host: this player got the reports already in
  char told_name[24];
  char map_streamed[260];  // host: the selected map's path as a stream of it to him began
};
extern FingerprintRow g_fp_rows[MAX_PLAYERS];

constexpr size_t FINGERPRINT_MARK_SIZE = 128;

// True when slot k holds a player whose report is in (a report of someone who left is
// forgotten here).
bool fingerprint_row_known(int k);
// The host's row: the own one on the host, the row the host calls "self" on a client.
int fingerprint_host_row();
bool fingerprint_own_known();
const GameFingerprints& fingerprint_own();

// Host: the own result is of the files in effect now (not of a selection since changed).
bool fingerprint_own_current();

void fingerprint_log_changes();
void fingerprint_send_missing_maps();
