/*
 * Gives a peer's address as numeric text, emptying out before the lookup starts.
 */
#include "platform/socket.h"
#include "platform/udp_probe.h"

int socket_peer_text(net_socket sock, char* out, size_t size) {
  if (size) out[0] = '\0';
  NetAddress peer{};
  return net_peer_address(sock, &peer) && net_raw_to_text(peer.family, peer.raw, out, size) ? 1 : 0;
}
