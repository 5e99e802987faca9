#pragma once
#include "lobby/player_table.h"

// Who joined and who left, seen by a client from two readings of the table the host
// sends (the table carries no such events). The own row is never part of a reading.
struct RosterReading {
  bool present[MAX_PLAYERS];
  char name[MAX_PLAYERS][24];
};

struct RosterChange {
  bool joined;  // else left
  char name[24];
};

RosterReading roster_read(const PlayerTable& table);

// The changes from before to after, slot by slot: a slot that emptied left, one that
// filled joined, and one whose name changed is a leave and a join. At most
// 2 * MAX_PLAYERS entries are written; returns how many.
int roster_compare(const RosterReading& before, const RosterReading& after, RosterChange* out);

// The client's bookkeeping. A table arrives as a run of lines with no end marker, so the
// changes are told in the first frame after table lines stopped arriving; the first
// table after a connect is told as who is already in the lobby.
void client_roster_reset();        // a new connection
void client_roster_touched();      // a table line was handled in this frame
void client_roster_frame_end();    // after this frame's lines
