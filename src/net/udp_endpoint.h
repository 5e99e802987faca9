#pragma once
#include <cstddef>

#include "net/socket_io.h"

// One non-blocking UDP socket bound to a port on every address: IPv6 dual-stack where the
// system allows it (IPv4 peers then appear as ::ffff:a.b.c.d), plain IPv4 otherwise.
// Addresses are numeric texts without brackets.

// The socket, or NET_NO_SOCKET with *error_code set.
net_socket udp_endpoint_open(int port, int* error_code);

// Sends one datagram to address:port (IPv4 texts are mapped for a dual-stack socket).
// Returns false when the address does not parse or the send failed at once.
bool udp_endpoint_send(net_socket sock, const char* address, int port, const void* data,
                       size_t len);

// Receives one waiting datagram: its length (0 to size), or -1 when none waits. The
// sender's address goes to from (IPv4-mapped texts are given as plain IPv4) and port.
int udp_endpoint_receive(net_socket sock, void* data, size_t size, char* from, size_t from_size,
                         int* from_port);
