// Draws nothing until the screen is built.
#include "ui/screens/irc_lobby_screen.h"

int rooms_scroll = 0;

void draw_irc_lobby_screen() {}
