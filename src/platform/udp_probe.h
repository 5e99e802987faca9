#pragma once
#include <cstddef>

#include "platform/socket.h"

// A UDP socket bound to the port on every address of the family (4 or 6; IPv6
// dual-stack), non-inheritable and non-blocking; NET_NO_SOCKET with *error set to the
// native error when it cannot be made or bound.
net_socket udp_bind_any(int family, int port, int* error);

// Whether a UDP socket of the family (4 or 6; IPv6 dual-stack) can bind the port on every
// address right now: 1 free, 0 busy (*error set to the native error), -1 when a socket of
// that family cannot be created at all.
int udp_probe_bind(int family, int port, int* error);

// The numeric address of a connected socket's peer, without brackets, port or zone.
// Returns 1, or 0 with out emptied when it cannot be read.
int socket_peer_text(net_socket sock, char* out, size_t size);
