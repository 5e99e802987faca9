#pragma once

// Steps shared by the first connect attempt and the per-frame poll.

// TCP is up: set the timers and send CAP LS, NICK and USER. 0 on success, -1 when a line
// could not be sent.
int irc_begin_registration();

// TCP is up: registration begins, or first the TLS handshake when the switch is on.
// 0 on success, -1 when nothing could be started.
int irc_transport_up();

// Closes the connection and empties the session's tables; channels joined with /join and
// the reconnection plan stay. send_quit: say goodbye first when registered.
void irc_close_session(bool send_quit);

// A connection attempt failed: close it, show the status and, while the player wants to
// be online, plan the next attempt.
void irc_attempt_failed(const char* status);
// A TLS session that could not be set up or verified: a certificate the launcher does not
// trust stays untrusted, so a first connection is not retried by itself.
void irc_tls_refused();

// Plans the next attempt after the growing delay, when the player still wants to be online.
void irc_plan_reconnect();

// Starts a new attempt now, keeping the log, the delays and the channels to rejoin.
void irc_reconnect_now();

// The current attempt failed: close it and try the next address; with none left,
// disconnect and show the given status.
void irc_advance_address(const char* status_when_none_left);
