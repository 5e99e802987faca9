// Draws nothing until the screen is built.
#include "ui/screens/host_settings_screen.h"

void draw_host_settings_screen() {}
