/*
 * Turns room entries and a scroll offset into thumb geometry, row texts and a filled join form.
 * The two address tests, which take "-" or an empty string as no address, decide both the address
 * line and what room_choose hands to join_form_fill. An offset must pass through
 * rooms_scroll_clamp before rooms_thumb, or the thumb would leave its track.
 */
#include "ui/room_rows.h"

#include <cstdio>
#include <cstring>

#include "app/status_line.h"
#include "ui/screens/join_form.h"

int rooms_scroll_clamp(int offset, int room_count) {
  int last_page = room_count > kRoomRowsShown ? room_count - kRoomRowsShown : 0;
  if (offset < 0) return 0;
  return offset > last_page ? last_page : offset;
}

bool rooms_thumb(int room_count, int offset, int* top_from_track, int* height) {
  if (room_count <= kRoomRowsShown) return false;
  int h = kRoomListHeight * kRoomRowsShown / room_count;
  if (h < kRoomThumbMin) h = kRoomThumbMin;
  *height = h;
  *top_from_track = (kRoomListHeight - h) * offset / (room_count - kRoomRowsShown);
  return true;
}

bool room_has_ipv4(const RoomEntry& room) { return std::strcmp(room.ipv4, "-") != 0 && room.ipv4[0]; }
bool room_has_ipv6(const RoomEntry& room) { return std::strcmp(room.ipv6, "-") != 0 && room.ipv6[0]; }

void room_first_line(const RoomEntry& room, const char* own_nick, char* out, size_t size) {
  bool own = irc_text_ieq(room.nick, own_nick);
  std::snprintf(out, size, "%-13s %s %s", room.nick, room.locked ? "[LOCK]" : "      ",
                own ? "(YOU)" : "");
}

void room_address_line(const RoomEntry& room, char* out, size_t size) {
  if (room_has_ipv4(room)) {
    std::snprintf(out, size, "v4 %s:%d", room.ipv4, room.port);
  } else if (room_has_ipv6(room)) {
    std::snprintf(out, size, "v6 [%.20s]:%d", room.ipv6, room.port);
  } else {
    std::snprintf(out, size, "no usable address");
  }
}

bool room_label_shown(const RoomEntry& room) { return room.label[0] && std::strcmp(room.label, "?") != 0; }
bool room_mode_shown(const RoomEntry& room) { return room.mode[0] && std::strcmp(room.mode, "-") != 0; }

bool room_choose(const RoomEntry& room, int family) {
  bool v4 = room_has_ipv4(room);
  bool v6 = room_has_ipv6(room);
  if ((family == 4 && !v4) || (family == 6 && !v6)) return false;
  // An address button fills only its own family; the row fills whatever the room has.
  const char* ipv4 = (v4 && family != 6) ? room.ipv4 : nullptr;
  const char* ipv6 = (v6 && family != 4) ? room.ipv6 : nullptr;
  join_form_fill(ipv4, ipv6, room.port, family);
  if (family == 4) {
    status_set("JOIN %s via IPv4 %s:%d  (type password if needed, then CONNECT)", room.nick,
               room.ipv4, room.port);
  } else if (family == 6) {
    status_set("JOIN %s via IPv6 %s:%d  (type password if needed, then CONNECT)", room.nick,
               room.ipv6, room.port);
  } else {
    status_set("ROOM SELECTED: %s (fill password if needed, then CONNECT)", room.nick);
  }
  return true;
}
