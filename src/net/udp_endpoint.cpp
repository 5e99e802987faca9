// The UDP side of the game port, held by the lobby between matches.
#include "net/udp_endpoint.h"

#include <cstring>

#include "net/address_text.h"
#include "platform/text_copy.h"
#include "platform/udp_probe.h"

net_socket udp_endpoint_open(int port, int* error_code) {
  *error_code = 0;
  // IPv4 is tried only when the IPv6 bind gave no socket, so a system without IPv6 can still get
  // the port.
  net_socket sock = udp_bind_any(6, port, error_code);
  if (sock == NET_NO_SOCKET) sock = udp_bind_any(4, port, error_code);
  return sock;
}

bool udp_endpoint_send(net_socket sock, const char* address, int port, const void* data,
                       size_t len) {
  // The range is checked before the cast to 16 bits below, which would turn 65536 into 0.
  if (sock == NET_NO_SOCKET || port < 1 || port > 65535) return false;
  bool v6_socket = net_socket_family(sock) == ADDR_FAMILY_V6;
  NetAddress to{};
  to.port = static_cast<uint16_t>(port);
  unsigned char v4[4];
  if (text_to_addr(ADDR_FAMILY_V4, address, v4) == 1) {
    if (v6_socket) {
      to.family = ADDR_FAMILY_V6;
      to.raw[10] = 0xff;
      to.raw[11] = 0xff;
      std::memcpy(&to.raw[12], v4, 4);
    } else {
      to.family = ADDR_FAMILY_V4;
      std::memcpy(to.raw, v4, 4);
    }
  } else if (v6_socket && text_to_addr(ADDR_FAMILY_V6, address, to.raw) == 1) {
    to.family = ADDR_FAMILY_V6;
  } else {
    // An IPv6 text on an IPv4 socket ends here too, since that socket has no way to reach it.
    return false;
  }
  return net_udp_send_to(sock, &to, data, len);
}

int udp_endpoint_receive(net_socket sock, void* data, size_t size, char* from, size_t from_size,
                         int* from_port) {
  if (sock == NET_NO_SOCKET) return -1;
  NetAddress sender{};
  int n = net_udp_receive_from(sock, data, size, &sender);
  // Leaves from and from_port unwritten, so a caller may read them only after a result of 0 or
  // more.
  if (n < 0) return -1;
  static const unsigned char mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char text[65] = "";
  *from_port = sender.port;
  // The twelve bytes are the whole mapped prefix; the IPv4 address is the four bytes after them.
  if (sender.family == ADDR_FAMILY_V6 && std::memcmp(sender.raw, mapped_prefix, 12) == 0) {
    addr_to_text(ADDR_FAMILY_V4, sender.raw + 12, text, sizeof text);
  } else if (sender.family) {
    addr_to_text(sender.family, sender.raw, text, sizeof text);
  }
  text_copy(from, from_size, text);
  return n;
}
