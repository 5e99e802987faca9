#pragma once
// The last step of every UDP socket the launcher opens on POSIX systems.

// Binds the socket to every address of its family at the port. On failure *error gets
// errno and the socket is closed.
bool udp_bind_any_or_close(int fd, int af, int port, int* error);
