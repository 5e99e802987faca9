#pragma once
// Rooms on the local network in the screens: the join screen's "LAN GAMES" list and the
// IRC lobby's rooms panel, which lists them first, marked "[LAN]".
#include <cstddef>

#include "irc/irc_session.h"
#include "lan/lan_rooms.h"

// "NAME  PLAYERS/MAX  ADDRESS:PORT" and " LOCK" for a locked room.
void lan_row_text(const LanRoom& room, char* out, size_t size);

// A row chosen on the join screen: the address and port go into the form as a pasted
// endpoint does.
void lan_row_choose(const LanRoom& room);

// The rooms panel's rows: the LAN rooms, then the rooms announced on IRC.
int room_rows_count();
// Row index as the panel shows it; a LAN room is written into *scratch, named "[LAN] NAME".
const RoomEntry& room_row(int index, RoomEntry* scratch);
