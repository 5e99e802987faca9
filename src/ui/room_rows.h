#pragma once
// The rules of the IRC lobby's rooms panel that need no drawing: which rooms are shown,
// where the scroll thumb sits, what a row says and what choosing a room does.
#include <cstddef>

#include "irc/irc_session.h"

constexpr int kRoomRowsShown = 5;
constexpr int kRoomListHeight = 250;  // the list's inner height, also the scroll track's
constexpr int kRoomThumbMin = 14;

// The first room shown: never below 0, never past the last full page.
int rooms_scroll_clamp(int offset, int room_count);

// The scroll thumb for a clamped offset; false (no thumb) while every room fits.
bool rooms_thumb(int room_count, int offset, int* top_from_track, int* height);

bool room_has_ipv4(const RoomEntry& room);
bool room_has_ipv6(const RoomEntry& room);

// "nick [LOCK] (YOU)" with the nick padded to 13 characters.
void room_first_line(const RoomEntry& room, const char* own_nick, char* out, size_t size);
// "v4 a.b.c.d:port", "v6 [first 20 characters]:port" or "no usable address".
void room_address_line(const RoomEntry& room, char* out, size_t size);
// The label and mode are shown unless they are the "nothing" markers.
bool room_label_shown(const RoomEntry& room);
bool room_mode_shown(const RoomEntry& room);

// Fills the join form from the room and opens it. family 4 or 6 is a press on that
// address button (ignored when the room has no such address); 0 is a click on the row,
// which prefers IPv4. Returns whether the join form was opened.
bool room_choose(const RoomEntry& room, int family);
