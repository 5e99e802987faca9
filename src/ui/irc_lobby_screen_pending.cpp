// The IRC lobby screen draws nothing until it is built.
#include "ui/irc_lobby_screen.h"

int rooms_scroll = 0;

void irc_lobby_draw() {}
