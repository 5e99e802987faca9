#pragma once
#include <cstddef>
#include <cstdint>

#include "net/address_text.h"
#include "net/socket_io.h"

// The socket calls the lobby, IRC and launch code need, so that only src/net sees the
// system's socket headers. Error codes are native (errno values); name-resolution failures
// are the resolver's own codes, kept apart by being negative.

struct NetAddress {
  int family;  // ADDR_FAMILY_V4 or ADDR_FAMILY_V6 (net/address_text.h)
  unsigned char raw[16];
  uint16_t port;
};

struct NetAddressList {
  NetAddress items[16];
  int count;
};

// Resolves host and port (numeric or by name; family 0 = any, 4 or 6) into at most 16
// stream addresses in the resolver's order. Returns 0, or a negative resolver code.
int net_resolve(const char* host, const char* port, int family, NetAddressList* out);

// A new TCP socket of the address's family, already non-blocking; -1 and *error_code set on failure.
net_socket net_tcp_socket(int family, int* error_code);

// Starts a non-blocking connect: 1 connected at once, 0 in progress, -1 failed (*error_code).
int net_connect_start(net_socket sock, const NetAddress* addr, int* error_code);

// Polls a connect in progress without waiting: 1 connected, 0 still pending, -1 failed (*error_code).
int net_connect_check(net_socket sock, int* error_code);

int net_set_nonblocking(net_socket sock, int on);
int net_set_nodelay(net_socket sock);
int net_set_io_timeouts(net_socket sock, int recv_ms, int send_ms);

// A listening TCP socket on every address of the family (v6: IPV6_V6ONLY 1), SO_REUSEADDR,
// backlog 8, non-blocking. -1 and *error_code on failure.
net_socket net_listen_tcp(int family, int port, int* error_code);

// The local port a socket is bound to (after binding port 0, say); -1 on failure.
int net_local_port(net_socket sock);

// Accepts one waiting connection (non-blocking); -1 when none. peer_text receives the peer's
// numeric address without brackets, port or zone.
net_socket net_accept(net_socket listener, char* peer_text, size_t peer_size);

// Which of the sockets are readable right now (select with a zero wait). Sets ready[i] to
// 0 or 1 for each; returns how many are ready, -1 on error. Entries of -1 are skipped.
int net_poll_readable(const net_socket* socks, int n, int* ready);

// Plain receive/send on a non-blocking socket: bytes moved, 0 for an orderly close (recv),
// -1 with *would_block set when nothing could move now.
int net_recv(net_socket sock, char* buf, int len, int* would_block);
int net_send(net_socket sock, const char* buf, int len, int* would_block);

// The error of the last failed socket call on this thread.
int net_last_error();

// What kind of failure a code is, so messages can choose their advice on any platform.
enum NetErrorKind {
  NET_ERR_OTHER,
  NET_ERR_BAD_ADDRESS,
  NET_ERR_UNREACHABLE,
  NET_ERR_TIMED_OUT,
  NET_ERR_REFUSED,
  NET_ERR_NAME_NOT_FOUND,
};
NetErrorKind net_error_kind(int code);
int net_code_timed_out();         // the code net_wait_connect stores after its timeout
int net_code_host_unreachable();  // the code reported when no attempt recorded one

// Tries to bind a UDP socket of the family (IPv6 with IPV6_V6ONLY 0) to the port on every
// address: 1 free, 0 busy (*error_code set), -1 when no socket of that family exists here.
int net_udp_port_check(int family, int port, int* error_code);

// True when a UDP socket (IPv6 with IPV6_V6ONLY 0) can bind the port right now.
bool net_udp_port_free(int port);
