/*
 * Declares the call that draws the game lobby screen.
 */
#pragma once

void draw_lobby_screen();
