// Draws nothing until the screen is built.
#include "ui/screens/menu_screen.h"

void draw_menu_screen() {}
void credits_code_key(char) {}
