#pragma once

// JOIN_CFG: the host's address in either family, the ports, and CONNECT.
void draw_join_settings_screen();

// The paste rule for a clipboard text that is not empty: host and port into the form
// (the address family follows the host), the status line says what was taken.
void join_paste_text(const char* pasted);
