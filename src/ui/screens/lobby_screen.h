#pragma once

// LOBBY: the game lobby of either role, with the arguments editor drawn over it.
void draw_lobby_screen();
// Return sends the chat line or focuses the chat input, Tab focuses it, the wheel
// scrolls the chat.
void lobby_screen_return();
void lobby_screen_tab();
void lobby_screen_wheel(int dy);

// The answer of the lobby's map dialog: the map to play (host's map button) or a map to
// send (SEND .MAP), whichever of the two opened it.
void lobby_map_file_chosen(const char* path);
