#pragma once

// LOBBY: the game lobby of either role, with the arguments editor drawn over it.
void draw_lobby_screen();
