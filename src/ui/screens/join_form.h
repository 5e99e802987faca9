#pragma once

// Fills the join form from a room chosen elsewhere (the IRC lobby) and shows it. Either
// address may be null or empty; family 4 or 6 picks the address the form selects, 0
// picks IPv4 when there is one, else IPv6. The password is never filled: the player
// types it on the join screen. Clears the host role and remembers to come back to the
// IRC lobby.
void join_form_fill(const char* ipv4, const char* ipv6, int port, int family);
