/*
 * Formats LAN rooms as text, sends a chosen one through the paste routine, and presents LAN and
 * IRC rooms as one indexed list.
 */
#include "ui/lan_rows.h"

#include <cstdio>
#include <cstring>

#include "platform/text_copy.h"
#include "ui/join_paste.h"

void lan_row_text(const LanRoom& room, char* out, size_t size) {
  char endpoint[96];
  lan_room_endpoint(room, endpoint, sizeof endpoint);
  std::snprintf(out, size, "%s  %d/%d  %s%s", room.name, room.players, room.max_players, endpoint,
                room.locked ? "  LOCK" : "");
}

void lan_row_choose(const LanRoom& room) {
  char endpoint[96];
  lan_room_endpoint(room, endpoint, sizeof endpoint);
  // Going through text lets the paste routine pick the address family and set the port and status
  // line.
  join_paste_endpoint(endpoint);
}

int room_rows_count() { return g_lan_rooms.count + g_irc.room_count; }

// With 2 LAN rooms, index 2 is IRC room 0. The result may refer to *scratch, so scratch must
// outlive its use, and index must be below room_rows_count().
const RoomEntry& room_row(int index, RoomEntry* scratch) {
  if (index >= g_lan_rooms.count) return g_irc.rooms[index - g_lan_rooms.count];
  const LanRoom& lan = g_lan_rooms.rooms[index];
  *scratch = RoomEntry{};
  std::snprintf(scratch->nick, sizeof scratch->nick, "[LAN] %s", lan.name);
  text_copy(scratch->ipv4, sizeof scratch->ipv4, lan.ipv4);
  text_copy(scratch->ipv6, sizeof scratch->ipv6, lan.ipv6);
  scratch->port = lan.port;
  scratch->locked = lan.locked;
  text_copy(scratch->label, sizeof scratch->label, lan.label);
  text_copy(scratch->mode, sizeof scratch->mode, lan.mode);
  scratch->last_seen_ms = lan.last_seen_ms;
  return *scratch;
}
