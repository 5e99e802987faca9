/*
 * Maintains the global room list g_lan_rooms, whose first count entries are in use. An upsert
 * finds a known host through same_host, merges the new answer into its entry and stamps the time;
 * lan_rooms_expire later drops entries whose stamp is too old. Changes a viewer could see request
 * a redraw.
 */
#include "lan/lan_rooms.h"

#include <cstdio>
#include <cstring>

#include "app/redraw.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

LanRoomList g_lan_rooms;

namespace {
// Two absent addresses do not match; otherwise different hosts on the same port would merge just
// because both lack IPv6.
bool same_address(const char* a, const char* b) { return std::strcmp(a, "-") != 0 && std::strcmp(a, b) == 0; }

bool same_host(const LanRoom& a, const LanRoom& b) {
  return a.port == b.port && (same_address(a.ipv4, b.ipv4) || same_address(a.ipv6, b.ipv6));
}

// What a list shows of a room; a refresh that changes none of it draws nothing.
bool same_view(const LanRoom& a, const LanRoom& b) {
  return std::strcmp(a.ipv4, b.ipv4) == 0 && std::strcmp(a.ipv6, b.ipv6) == 0 && a.port == b.port &&
         a.locked == b.locked && std::strcmp(a.label, b.label) == 0 && std::strcmp(a.mode, b.mode) == 0 &&
         a.players == b.players && a.max_players == b.max_players && std::strcmp(a.exe, b.exe) == 0 &&
         std::strcmp(a.map, b.map) == 0 && std::strcmp(a.name, b.name) == 0;
}

void remove_at(int index) {
  std::memmove(&g_lan_rooms.rooms[index], &g_lan_rooms.rooms[index + 1],
               static_cast<size_t>(g_lan_rooms.count - index - 1) * sizeof(LanRoom));
  g_lan_rooms.count--;
  redraw_request();
}
}  // namespace

void lan_room_upsert(const LanRoom& room) {
  int index = -1;
  for (int i = 0; i < g_lan_rooms.count && index < 0; ++i) {
    if (same_host(g_lan_rooms.rooms[i], room)) index = i;
  }
  LanRoom merged = room;
  if (index >= 0) {
    const LanRoom& old = g_lan_rooms.rooms[index];
    // An answer lacking one family must not erase the address learned from an earlier one.
    if (std::strcmp(merged.ipv4, "-") == 0) text_copy(merged.ipv4, sizeof merged.ipv4, old.ipv4);
    if (std::strcmp(merged.ipv6, "-") == 0) text_copy(merged.ipv6, sizeof merged.ipv6, old.ipv6);
  } else {
    // A full list turns away new rooms, while known ones are still refreshed.
    if (g_lan_rooms.count >= LAN_MAX_ROOMS) return;
    index = g_lan_rooms.count++;
    redraw_request();
  }
  merged.last_seen_ms = clock_ms();
  // The time stamp is not part of the view, so an identical answer renews the entry without a
  // redraw.
  if (!same_view(g_lan_rooms.rooms[index], merged)) redraw_request();
  g_lan_rooms.rooms[index] = merged;
}

void lan_rooms_expire() {
  uint32_t now = clock_ms();
  // Runs downwards because remove_at shifts the later entries, already checked, into the gap.
  for (int i = g_lan_rooms.count - 1; i >= 0; --i) {
    // Unsigned subtraction stays right when the clock wraps: now 0x100 minus a stamp of 0xFFFFFF00
    // is 512 ms.
    if (now - g_lan_rooms.rooms[i].last_seen_ms > LAN_ROOM_EXPIRY_MS) remove_at(i);
  }
}

void lan_rooms_clear() {
  if (g_lan_rooms.count) redraw_request();
  g_lan_rooms.count = 0;
}

void lan_room_endpoint(const LanRoom& room, char* out, size_t size) {
  if (std::strcmp(room.ipv4, "-") != 0) {
    std::snprintf(out, size, "%s:%d", room.ipv4, room.port);
  } else {
    std::snprintf(out, size, "[%s]:%d", room.ipv6, room.port);
  }
}
