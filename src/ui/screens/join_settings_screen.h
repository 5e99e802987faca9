#pragma once

// JOIN_CFG: the host's address in either family, the ports, and CONNECT.
void draw_join_settings_screen();

// The paste rule for a clipboard text that is not empty: host and port into the form
// (the address family follows the host), the status line says what was taken.
void join_paste_text(const char* pasted);

// The host refused the room password: the form marks the password field and gives it the
// focus, all of it selected, so the next typing replaces it.
void join_form_mark_password();
bool join_form_password_marked();
