#pragma once
#include <cstddef>
#include <cstdint>

// The system's sockets behind one set of calls, so that nothing outside src/platform sees
// a socket header. Error codes are the system's own (errno values on POSIX, WSA codes on
// Windows); name-resolution failures are kept apart by being negative. net_error_kind
// sorts any of them into the few kinds the messages choose their advice by, and
// net_error_text gives their meaning.

// Address families as the lobby and IRC code pass them around.
constexpr int ADDR_FAMILY_V4 = 2;
constexpr int ADDR_FAMILY_V6 = 23;

#ifdef _WIN32
// The width of Winsock's SOCKET, without its header; ~0 is INVALID_SOCKET.
typedef unsigned long long net_socket;
constexpr net_socket NET_NO_SOCKET = ~0ull;
#else
typedef int net_socket;
constexpr net_socket NET_NO_SOCKET = -1;
#endif

struct NetAddress {
  int family;  // ADDR_FAMILY_V4 or ADDR_FAMILY_V6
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

// Numeric address text to raw bytes (4 or 16) and back: 1 parsed, 0 not an address of the
// family, -1 unknown family. Every socket this layer makes is non-inheritable, so a
// started game never holds a lobby or IRC link.
int net_text_to_raw(int family, const char* text, unsigned char* raw);
bool net_raw_to_text(int family, const unsigned char* raw, char* out, size_t size);

// A new TCP socket of the address's family, already non-blocking; NET_NO_SOCKET and
// *error_code set on failure.
net_socket net_tcp_socket(int family, int* error_code);

// Starts a non-blocking connect: 1 connected at once, 0 in progress, -1 failed (*error_code).
int net_connect_start(net_socket sock, const NetAddress* addr, int* error_code);

// Waits up to wait_ms for a connect in progress: 1 connected, 0 still pending, -1 failed
// (*error_code). A wait of 0 only looks.
int net_connect_wait(net_socket sock, int wait_ms, int* error_code);

int net_set_nonblocking(net_socket sock, int on);
int net_set_nodelay(net_socket sock);
int net_set_io_timeouts(net_socket sock, int recv_ms, int send_ms);

// A listening TCP socket on every address of the family (v6: IPV6_V6ONLY 1), SO_REUSEADDR
// (on Windows the exclusive-use option, which is what SO_REUSEADDR means elsewhere),
// backlog 8, non-blocking. NET_NO_SOCKET and *error_code on failure.
net_socket net_listen_tcp(int family, int port, int* error_code);

// The local port a socket is bound to (after binding port 0, say); -1 on failure.
int net_local_port(net_socket sock);

// Accepts one waiting connection, non-blocking; NET_NO_SOCKET when none. *peer receives
// the peer's address.
net_socket net_accept_from(net_socket listener, NetAddress* peer);

// The address of a connected socket's peer; false when it cannot be read.
bool net_peer_address(net_socket sock, NetAddress* out);

// Which of the sockets are readable right now (zero wait). Sets ready[i] to 0 or 1 for
// each; returns how many are ready, -1 on error. NET_NO_SOCKET entries are skipped.
int net_poll_readable(const net_socket* socks, int n, int* ready);

// Waits up to wait_ms for the socket to become readable: 1 readable, 0 not yet, -1 error.
// For worker threads only; the frame loop never waits.
int net_wait_readable(net_socket sock, int wait_ms);

// Plain receive/send on a socket: bytes moved, 0 for an orderly close (recv), -1 with
// *would_block set when nothing could move now (an interrupted call counts as that). A
// vanished peer gives -1, never a signal.
int net_recv(net_socket sock, char* buf, int len, int* would_block);
int net_send(net_socket sock, const char* buf, int len, int* would_block);

void net_close(net_socket sock);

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
int net_code_not_supported();     // the code of an address family the system lacks

// The system's description of a code (socket or resolver), one line, never empty.
void net_error_text(int code, char* out, size_t size);

// UDP datagrams on a socket from udp_bind_any (platform/udp_probe.h). Sending returns
// false when it failed at once; receiving gives the length, or -1 when nothing waits.
bool net_udp_send_to(net_socket sock, const NetAddress* to, const void* data, size_t len);
int net_udp_receive_from(net_socket sock, void* data, size_t size, NetAddress* from);

// The family (ADDR_FAMILY_V4 or _V6) of the address a socket is bound to; 0 when unknown.
int net_socket_family(net_socket sock);

// The local address the system would send from towards target (a UDP connect, which
// sends nothing). For IPv6 the socket accepts mapped targets. False when any step fails.
bool net_source_address(const NetAddress* target, NetAddress* local);

// The IPv6 addresses of interfaces that are up and not loopback, in the system's order.
int net_interface_ipv6(unsigned char (*raw)[16], int capacity);

// The IPv4 address of the default gateway; false when there is none.
bool net_default_gateway_v4(unsigned char raw[4]);

// Tries to bind a UDP socket of the family (IPv6 with IPV6_V6ONLY 0) to the port on every
// address: 1 free, 0 busy (*error_code set), -1 when no socket of that family exists here.
int net_udp_port_check(int family, int port, int* error_code);
