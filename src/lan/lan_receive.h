#pragma once
// One frame's reading of a LAN socket, bounded: a flood waits in (or overflows) the
// system's buffer instead of holding the frame.
#include <cstddef>

#include "platform/lan_socket.h"

// Hands each waiting datagram (at most max) to take(data, len, from, scope); a failed
// receive goes on to the next, an empty socket ends the round.
template <typename Take>
void lan_receive_each(net_socket sock, char* buf, size_t size, int max, Take take) {
  for (int i = 0; i < max; ++i) {
    NetAddress from;
    unsigned scope = 0;
    int error = 0;
    int n = lan_udp_receive(sock, buf, size, &from, &scope, &error);
    if (n < 0) {
      if (error == 0) return;
      continue;
    }
    take(buf, static_cast<size_t>(n), from, scope);
  }
}
