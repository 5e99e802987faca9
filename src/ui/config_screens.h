/*
 * Declares the drawing functions of the host and join settings screens.
 */
#pragma once

void draw_host_settings_screen();
void draw_join_settings_screen();
