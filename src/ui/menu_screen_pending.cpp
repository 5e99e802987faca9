// The menu and IRC settings screens draw nothing until they are built.
#include "ui/menu_screen.h"

void draw_menu_screen() {}
void draw_irc_settings_screen() {}
void credits_code_key(char) {}
