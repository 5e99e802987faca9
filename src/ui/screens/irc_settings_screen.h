#pragma once

// IRC_CFG: nick, server and port, five network presets, and CONNECT.
void draw_irc_settings_screen();

// One of the five presets (0..4): sets the server and port 6667 and reports the choice
// on the status line.
void irc_preset_apply(int index);
