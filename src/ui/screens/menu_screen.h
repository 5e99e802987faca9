#pragma once

// MENU: the way to every other screen, the theme switch and the credits code.
void draw_menu_screen();
// A letter a..z typed on the menu; six in a row may open the credits.
void credits_code_key(char letter);
