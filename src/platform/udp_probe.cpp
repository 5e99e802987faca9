#include "platform/udp_probe.h"

int udp_probe_bind(int family, int port, int* error) {
  int probe_error = 0;
  net_socket sock = udp_bind_any(family, port, &probe_error);
  if (sock != NET_NO_SOCKET) {
    net_close(sock);
    return 1;
  }
  // Only a refused bind means the port is taken; a socket that could not be made at all
  // (a family the machine lacks, no descriptors left) says nothing about the port.
  if (!net_error_port_taken(probe_error)) return -1;
  *error = probe_error;
  return 0;
}

int socket_peer_text(net_socket sock, char* out, size_t size) {
  if (size) out[0] = '\0';
  NetAddress peer{};
  return net_peer_address(sock, &peer) && net_raw_to_text(peer.family, peer.raw, out, size) ? 1 : 0;
}
