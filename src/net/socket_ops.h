#pragma once
#include <cstddef>
#include <cstdint>

#include "net/address_text.h"
#include "net/socket_io.h"
#include "platform/socket.h"

// The socket calls the lobby, IRC and launch code need, on top of the platform's sockets
// (platform/socket.h), which holds the types, the error space and the system calls.

// Polls a connect in progress without waiting: 1 connected, 0 still pending, -1 failed (*error_code).
int net_connect_check(net_socket sock, int* error_code);

// Accepts one waiting connection (non-blocking, no delay); NET_NO_SOCKET when none.
// peer_text receives the peer's numeric address without brackets, port or zone.
net_socket net_accept(net_socket listener, char* peer_text, size_t peer_size);

// True when a UDP socket (IPv6 with IPV6_V6ONLY 0) can bind the port right now.
bool net_udp_port_free(int port);

// "err=N: meaning" for the messages, so that a code is never shown as a bare number; a
// code of 0 gives "err=0".
void net_error_label(int code, char* out, size_t size);
