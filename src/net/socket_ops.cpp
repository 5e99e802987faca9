// The socket calls of the lobby, IRC and launch code that sit on top of the platform's.
#include "net/socket_ops.h"

#include <cstdio>

#include "net/address_text.h"

// A zero timeout turns the wait into a poll.
int net_connect_check(net_socket sock, int* error_code) { return net_connect_wait(sock, 0, error_code); }

net_socket net_accept(net_socket listener, char* peer_text, size_t peer_size) {
  NetAddress addr{};
  net_socket sock = net_accept_from(listener, &addr);
  if (sock == NET_NO_SOCKET) return NET_NO_SOCKET;
  net_set_nodelay(sock);
  if (peer_text && peer_size) {
    peer_text[0] = '\0';
    // A failed conversion leaves an empty text, not a partial one; the connection is still
    // returned.
    if (!addr.family || !addr_to_text(addr.family, addr.raw, peer_text, peer_size)) peer_text[0] = '\0';
  }
  return sock;
}

bool net_udp_port_free(int port) {
  // Both families must pass; a failed IPv6 check skips the IPv4 one.
  return net_udp_port_check(ADDR_FAMILY_V6, port, nullptr) != 0 &&
         net_udp_port_check(ADDR_FAMILY_V4, port, nullptr) != 0;
}

void net_error_label(int code, char* out, size_t size) {
  char meaning[160] = "";
  if (code != 0) net_error_text(code, meaning, sizeof meaning);
  // Without a meaning the shorter format is chosen, and printf ignores the surplus argument.
  std::snprintf(out, size, meaning[0] ? "err=%d: %s" : "err=%d", code, meaning);
}
