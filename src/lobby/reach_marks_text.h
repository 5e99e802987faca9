#pragma once
#include <cstddef>

#include "lobby/reach_state.h"

// What the lobby screen shows beside one player: how many of the others it reaches on the
// game port and which it does not.
enum ReachMarkKind {
  REACH_MARK_NONE,     // free slot, or the only player
  REACH_MARK_UNKNOWN,  // a launcher without the check: "?"
  REACH_MARK_PENDING,  // no verdict yet: "UDP ..."
  REACH_MARK_ALL,      // "UDP 3/3"
  REACH_MARK_SOME,     // "UDP 1/3 NOT Bob Dee"
};

// The mark of slot in matrix m, as text (empty for REACH_MARK_NONE).
ReachMarkKind reach_mark_text(const ReachRow m[MAX_PLAYERS], int slot, char* out, size_t size);
