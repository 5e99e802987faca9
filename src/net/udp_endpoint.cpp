// The UDP side of the game port, held by the lobby between matches.
#include "net/udp_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text_copy.h"
#include "platform/udp_probe.h"

namespace {
bool socket_is_v6(net_socket sock) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  return getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) == 0 &&
         ss.ss_family == AF_INET6;
}

}  // namespace

net_socket udp_endpoint_open(int port, int* error_code) {
  *error_code = 0;
  int fd = udp_bind_any(6, port, error_code);
  if (fd < 0) fd = udp_bind_any(4, port, error_code);
  return fd < 0 ? NET_NO_SOCKET : fd;
}

bool udp_endpoint_send(net_socket sock, const char* address, int port, const void* data,
                       size_t len) {
  if (sock == NET_NO_SOCKET || port < 1 || port > 65535) return false;
  bool v6_socket = socket_is_v6(sock);
  sockaddr_storage ss{};
  socklen_t slen = 0;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address, &v4) == 1) {
    if (v6_socket) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<uint16_t>(port));
      a->sin6_addr.s6_addr[10] = 0xff;
      a->sin6_addr.s6_addr[11] = 0xff;
      std::memcpy(&a->sin6_addr.s6_addr[12], &v4, 4);
      slen = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<uint16_t>(port));
      a->sin_addr = v4;
      slen = sizeof *a;
    }
  } else if (v6_socket && inet_pton(AF_INET6, address, &v6) == 1) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<uint16_t>(port));
    a->sin6_addr = v6;
    slen = sizeof *a;
  } else {
    return false;
  }
  return sendto(sock, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ss), slen) >= 0;
}

int udp_endpoint_receive(net_socket sock, void* data, size_t size, char* from, size_t from_size,
                         int* from_port) {
  if (sock == NET_NO_SOCKET) return -1;
  sockaddr_storage ss{};
  socklen_t slen = sizeof ss;
  ssize_t n = -1;
  // An ICMP error from an earlier send (a peer's port closed) is reported by one receive
  // each; datagrams may still wait behind it.
  for (int tries = 0; tries < 8 && n < 0; ++tries) {
    slen = sizeof ss;
    n = recvfrom(sock, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&ss), &slen);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
  }
  if (n < 0) return -1;
  char text[INET6_ADDRSTRLEN] = "";
  *from_port = 0;
  if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    *from_port = ntohs(a->sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
      inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    }
  } else if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    *from_port = ntohs(a->sin_port);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
  }
  text_copy(from, from_size, text);
  return static_cast<int>(n);
}
