#pragma once
// Rooms on the local network as the asker heard them, oldest first. A host that answered
// on both families is one room; a room not heard for LAN_ROOM_EXPIRY_MS is forgotten.
#include <cstdint>

#include "lan/lan_wire.h"

constexpr int LAN_MAX_ROOMS = 32;
constexpr uint32_t LAN_ROOM_EXPIRY_MS = 10000;

struct LanRoomList {
  LanRoom rooms[LAN_MAX_ROOMS];
  int count = 0;
};

extern LanRoomList g_lan_rooms;

// Inserts or refreshes a checked room (same lobby port and a shared address is the same
// host): addresses learned on the other family are added, the rest replaced.
void lan_room_upsert(const LanRoom& room);
void lan_rooms_expire();
void lan_rooms_clear();

// "a.b.c.d:port", else "[v6]:port".
void lan_room_endpoint(const LanRoom& room, char* out, size_t size);
