#pragma once

void draw_menu_screen();
void draw_irc_settings_screen();
// A letter a..z typed on the menu; six in a row may open the credits.
void credits_code_key(char letter);
