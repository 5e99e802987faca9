/*
 * Tells a client's chat log who joined or left by comparing successive readings of the player
 * table. client_roster_touched marks a frame that handled table lines; client_roster_frame_end
 * waits for the first frame without them, then compares a new reading with g_known, the last one
 * told. After a reset there is no such reading, so the next table is listed as who is present, not
 * as joins.
 */
#include "lobby/roster_change.h"

#include <cstring>

#include "app/message_log.h"
#include "platform/text_copy.h"

namespace {
RosterReading g_known = {};
bool g_known_valid = false;
bool g_touched = false;
bool g_settling = false;

void add_change(RosterChange* out, int* n, bool joined, const char* name) {
  out[*n].joined = joined;
  text_copy(out[*n].name, sizeof out[*n].name, name);
  ++*n;
}

void log_present(const RosterReading& now) {
  // A slot needs at most 23 name characters and 2 for the separator, so 26 per slot also leaves
  // room for the terminator.
  char names[MAX_PLAYERS * 26] = "";
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (!now.present[k]) continue;
    if (names[0]) text_append(names, sizeof names, ", ");
    text_append(names, sizeof names, now.name[k][0] ? now.name[k] : "peer");
  }
  if (names[0]) chat_log_add("-- in the lobby: %s --", names);
}
}  // namespace

RosterReading roster_read(const PlayerTable& table) {
  RosterReading r = {};
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = table.slots[k];
    if (!s.in_use || s.is_local) continue;
    r.present[k] = true;
    text_copy(r.name[k], sizeof r.name[k], s.name);
  }
  return r;
}

int roster_compare(const RosterReading& before, const RosterReading& after, RosterChange* out) {
  int n = 0;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    bool same_name = std::strcmp(before.name[k], after.name[k]) == 0;
    // When slot 2 changes from name A to name B, both tests hold and out gets "A left" before "B
    // joined".
    if (before.present[k] && (!after.present[k] || !same_name)) {
      add_change(out, &n, false, before.name[k]);
    }
    if (after.present[k] && (!before.present[k] || !same_name)) {
      add_change(out, &n, true, after.name[k]);
    }
  }
  return n;
}

void client_roster_reset() {
  g_known = RosterReading{};
  g_known_valid = false;
  g_touched = false;
  g_settling = false;
}

void client_roster_touched() { g_touched = true; }

void client_roster_frame_end() {
  if (g_touched) {
    g_touched = false;
    // Each further frame with table lines comes back here, so a table spread over frames 1 to 3 is
    // read once, in frame 4.
    g_settling = true;
    return;
  }
  if (!g_settling) return;
  g_settling = false;
  RosterReading now = roster_read(g_players);
  if (!g_known_valid) {
    log_present(now);
  } else {
    RosterChange changes[2 * MAX_PLAYERS];
    int n = roster_compare(g_known, now, changes);
    for (int i = 0; i < n; ++i) {
      const char* name = changes[i].name[0] ? changes[i].name : "peer";
      chat_log_add(changes[i].joined ? "*** %s JOINED ***" : "*** %s LEFT ***", name);
    }
  }
  g_known = now;
  g_known_valid = true;
}
