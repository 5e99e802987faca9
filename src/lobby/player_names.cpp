/*
 * Picks a name by trying the wanted one first, then numbered variants, testing each against the
 * reserved name and the other players in the table.
 */
#include "lobby/player_names.h"

#include <cstdio>
#include <cstring>

#include "app/ascii_text.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {
constexpr char kReserved[] = "HOST";

bool name_taken(const char* name, int self) {
  if (ascii_equals_nocase(name, kReserved)) return true;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (k == self || !slot_is_player(g_players.slots[k])) continue;
    if (ascii_equals_nocase(g_players.slots[k].name, name)) return true;
  }
  return false;
}
}  // namespace

void unique_player_name(const char* wanted, int self, char* out, size_t size) {
  // A buffer under 4 bytes is left untouched; 4 hold one name character, two digits and the
  // terminator.
  if (size < 4) return;
  text_copy(out, size, wanted);
  if (!name_taken(out, self)) return;
  // Eight seats and one reserved name: a free suffix is always found among 2..10.
  for (int n = 2; n < 100; ++n) {
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "%d", n);
    size_t keep = std::strlen(wanted);
    // With size 24 and suffix "10", 21 characters of the name remain.
    size_t room = size - 1 - std::strlen(suffix);
    if (keep > room) keep = room;
    std::memcpy(out, wanted, keep);
    std::memcpy(out + keep, suffix, std::strlen(suffix) + 1);
    if (!name_taken(out, self)) return;
  }
}
