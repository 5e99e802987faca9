#pragma once
#include <cstddef>

// IRC_LOBBY: channel chat, the announced rooms and the channel's users.

void draw_irc_lobby_screen();

// Return sends the chat line or focuses the chat input, Tab focuses it; the wheel moves
// the rooms list under the pointer, the chat elsewhere.
void irc_lobby_screen_return();
void irc_lobby_screen_tab();
void irc_lobby_screen_wheel(int dy);
// First room shown in the rooms panel; the wheel moves it, the screen clamps it.
int irc_lobby_rooms_scroll();
void irc_lobby_rooms_scroll_reset();

// The header's word for an IRC state: a TCP connect still in progress reads "OFFLINE".
const char* irc_state_word(int state);
// The header's two texts: the chat channel with the lobby channels joined (and refused),
// and the connection's state with the reconnect countdown while one is planned.
void irc_header_title(char* out, size_t size);
void irc_header_state(char* out, size_t size);
// The users panel's caption: everyone in the chat channel, listed or not.
void irc_users_caption(char* out, size_t size);
