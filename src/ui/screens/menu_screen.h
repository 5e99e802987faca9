#pragma once
#include "app/app_state.h"

// MENU: the way to every other screen, the theme switch and the credits code.
void draw_menu_screen();
// A letter a..z typed on the menu; six in a row may open the credits.
void credits_code_key(char letter);
// A key on the menu: a letter feeds the credits code and, without Control, is used up.
bool menu_screen_key(int key, bool control);

// Where "[ 0 ] IRC" leads: the IRC lobby while the connection is in its channel, the
// IRC settings otherwise.
Screen menu_irc_destination();
// The theme button: the other theme becomes current and the status line names it.
void menu_toggle_theme();
