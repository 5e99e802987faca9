#pragma once

// First room shown in the rooms panel; the mouse wheel moves it, the screen clamps it.
extern int rooms_scroll;

void irc_lobby_draw();
