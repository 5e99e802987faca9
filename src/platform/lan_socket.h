#pragma once
// UDP for rooms on the local network: sockets that several programs on one computer can
// bind to the same port (each hears a broadcast), the interfaces' networks, and datagrams
// with the IPv6 scope id that link-local addresses need.
#include <cstddef>

#include "platform/socket.h"

struct LanInterface {
  int family;                   // ADDR_FAMILY_V4 or ADDR_FAMILY_V6
  unsigned char address[16];    // 4 bytes used for IPv4
  int prefix_length;            // bits of the network part
  unsigned char broadcast[4];   // IPv4: the directed broadcast address (zero when none)
  unsigned index;               // the interface's index (IPv6 scope id)
};

// The addresses of the interfaces that are up and not loopback, in the system's order.
// Returns how many were stored.
int lan_interfaces(LanInterface* out, int capacity);

// A non-blocking, non-inheritable UDP socket of the family bound to the port on every
// address (IPv6: IPv6 only), with address and port reuse, and broadcast allowed on IPv4.
// Port 0 picks a free port. NET_NO_SOCKET and *error (the native code) on failure.
net_socket lan_udp_open(int family, int port, int* error);

// One waiting datagram: its length, or -1 when none waits; a datagram longer than size
// gives size + 1 (size bytes stored), so a reader wanting an exact length sees the cut. *scope receives
// the IPv6 scope id of the sender (0 for IPv4). *error is 0 when nothing waited, else the
// code of a failed receive (the caller goes on).
int lan_udp_receive(net_socket sock, void* data, size_t size, NetAddress* from,
                    unsigned* scope, int* error);

// Sends one datagram to the address (with scope id for a link-local or multicast IPv6
// address; a multicast one leaves by that interface). 1 sent, 0 would block, -1 failed
// with *error set.
int lan_udp_send(net_socket sock, const NetAddress* to, unsigned scope, const void* data,
                 size_t len, int* error);
