// The game lobby screen draws nothing until it is built.
#include "ui/lobby_screen.h"

void draw_lobby_screen() {}
