/*
 * Keeps the table of announced rooms, with a row looked up by the nick of its host. An
 * announcement adds or refreshes a row, and a row leaves by removal or after 90 seconds without a
 * refresh. Rows 0 to room_count - 1 are in use without gaps, and changes to them request a redraw.
 */
#include <cstring>

#include "app/redraw.h"
#include "irc/irc_session.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr uint32_t ROOM_EXPIRY_MS = 90000;

// Closes the gap and keeps the order: removing index 1 of 5 moves 3 rows down. The index must be
// that of a used row.
void room_remove_at(int index) {
  int after = g_irc.room_count - index - 1;
  std::memmove(&g_irc.rooms[index], &g_irc.rooms[index + 1],
               static_cast<size_t>(after) * sizeof(RoomEntry));
  g_irc.room_count--;
  redraw_request();
}

void copy_or(char* dst, size_t size, const char* text, const char* when_empty) {
  text_copy(dst, size, text[0] ? text : when_empty);
}
}  // namespace

int room_find(const char* nick) {
  for (int i = 0; i < g_irc.room_count; ++i) {
    if (irc_text_ieq(g_irc.rooms[i].nick, nick)) return i;
  }
  return -1;
}

void room_upsert(const char* nick, const char* ipv4, const char* ipv6, int port, int locked,
                 const char* label, const char* mode) {
  int index = nick[0] ? room_find(nick) : -1;
  if (index < 0) {
    // A full table turns away new rooms, but known ones still get their updates.
    if (g_irc.room_count >= IRC_MAX_ROOMS) return;
    index = g_irc.room_count++;
    text_copy(g_irc.rooms[index].nick, sizeof g_irc.rooms[index].nick, nick);
  }
  RoomEntry* room = &g_irc.rooms[index];
  copy_or(room->ipv4, sizeof room->ipv4, ipv4, "-");
  copy_or(room->ipv6, sizeof room->ipv6, ipv6, "-");
  // A port outside 1 to 65535 is stored as 0.
  room->port = (port >= 1 && port <= 65535) ? port : 0;
  room->locked = locked != 0 ? 1 : 0;
  copy_or(room->label, sizeof room->label, label, "?");
  copy_or(room->mode, sizeof room->mode, mode, "-");
  room->last_seen_ms = clock_ms();
  redraw_request();
}

void room_remove(const char* nick) {
  if (!nick[0]) return;
  int index = room_find(nick);
  if (index >= 0) room_remove_at(index);
}

void room_expire() {
  uint32_t now = clock_ms();
  // Goes backwards because a removal shifts only later rows, which have already been checked.
  for (int i = g_irc.room_count - 1; i >= 0; --i) {
    if (now - g_irc.rooms[i].last_seen_ms > ROOM_EXPIRY_MS) room_remove_at(i);
  }
}
