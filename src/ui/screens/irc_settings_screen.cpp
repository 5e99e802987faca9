// Draws nothing until the screen is built.
#include "ui/screens/irc_settings_screen.h"

void draw_irc_settings_screen() {}
