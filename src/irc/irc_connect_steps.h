#pragma once

// Steps shared by the first connect attempt and the per-frame poll.

// TCP is up: set the timers and send CAP LS, NICK and USER. 0 on success, -1 when a line
// could not be sent.
int irc_begin_registration();

// The current attempt failed: close it and try the next address; with none left,
// disconnect and show the given status.
void irc_advance_address(const char* status_when_none_left);
