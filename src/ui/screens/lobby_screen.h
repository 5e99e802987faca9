#pragma once

// LOBBY: the game lobby of either role, with the arguments editor drawn over it.
void draw_lobby_screen();

// The answer of the lobby's map dialog: the map to play (host's map button) or a map to
// send (SEND .MAP), whichever of the two opened it.
void lobby_map_file_chosen(const char* path);
