#pragma once
#include <cstddef>

// IRC_LOBBY: channel chat, the announced rooms and the channel's users.

// First room shown in the rooms panel; the mouse wheel moves it, the screen clamps it.
extern int rooms_scroll;

void draw_irc_lobby_screen();

// The header's word for an IRC state: a TCP connect still in progress reads "OFFLINE".
const char* irc_state_word(int state);
// The header's two texts: the chat channel with the lobby channels joined (and refused),
// and the connection's state with the reconnect countdown while one is planned.
void irc_header_title(char* out, size_t size);
void irc_header_state(char* out, size_t size);
