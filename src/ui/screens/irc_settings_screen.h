#pragma once

// IRC_CFG: nick, server and port, and CONNECT.
void draw_irc_settings_screen();
