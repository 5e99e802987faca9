/*
 * Condenses one player's pair verdicts into a short text and a kind for the lobby screen. Only
 * other players that run the check are counted; then a failed pair outranks a pending one, and a
 * pending one outranks the full count.
 */
#include "lobby/reach_marks_text.h"

#include <cstdio>
#include <cstring>

ReachMarkKind reach_mark_text(const ReachRow m[MAX_PLAYERS], int slot, char* out, size_t size) {
  if (size) out[0] = '\0';
  if (slot < 0 || slot >= MAX_PLAYERS || !slot_is_player(g_players.slots[slot])) return REACH_MARK_NONE;
  if (reach_unchecked(m, slot)) {
    std::snprintf(out, size, "?");
    return REACH_MARK_UNKNOWN;
  }
  int others = 0;
  int reached = 0;
  bool pending = false;
  char missing[160] = "";
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    if (j == slot || !slot_is_player(g_players.slots[j]) || reach_unchecked(m, j)) continue;
    ++others;
    ReachPair p = reach_pair(m, slot, j);
    if (p == REACH_PAIR_OK) ++reached;
    if (p == REACH_PAIR_PENDING) pending = true;
    if (p != REACH_PAIR_BAD) continue;
    // Each name goes to the current end with a blank before it, which is why "NOT%s" below has
    // none. Names that do not fit in the 160 bytes are cut.
    size_t at = std::strlen(missing);
    std::snprintf(missing + at, sizeof missing - at, " %s", g_players.slots[j].name);
  }
  if (others == 0) return REACH_MARK_NONE;
  if (missing[0]) {
    std::snprintf(out, size, "UDP %d/%d NOT%s", reached, others, missing);
    return REACH_MARK_SOME;
  }
  if (pending) {
    std::snprintf(out, size, "UDP ...");
    return REACH_MARK_PENDING;
  }
  std::snprintf(out, size, "UDP %d/%d", reached, others);
  return REACH_MARK_ALL;
}
