// Draws nothing until the screen is built.
#include "ui/screens/lobby_screen.h"

void draw_lobby_screen() {}
