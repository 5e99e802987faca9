// Draws nothing until the screen is built.
#include "ui/screens/join_settings_screen.h"

void draw_join_settings_screen() {}
