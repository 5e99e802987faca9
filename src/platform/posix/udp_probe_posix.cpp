#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text_copy.h"
#include "platform/udp_probe.h"

int udp_bind_any(int family, int port, int* error) {
  int fd = socket(family == 6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  int rc;
  if (family == 6) {
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    rc = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    rc = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (rc != 0) {
    *error = errno;
    close(fd);
    return -1;
  }
  return fd;
}

int udp_probe_bind(int family, int port, int* error) {
  int probe_error = 0;
  int fd = udp_bind_any(family, port, &probe_error);
  if (fd >= 0) {
    close(fd);
    return 1;
  }
  // Only a refused bind means the port is taken; a socket that could not be made at all
  // (a family the machine lacks, no descriptors left) says nothing about the port.
  if (probe_error != EADDRINUSE && probe_error != EACCES && probe_error != EADDRNOTAVAIL) return -1;
  *error = probe_error;
  return 0;
}

int socket_peer_text(int sock, char* out, size_t size) {
  if (size) out[0] = '\0';
  if (sock < 0) return 0;
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  const void* raw = nullptr;
  int family = ss.ss_family;
  if (family == AF_INET6) {
    raw = &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr;
  } else if (family == AF_INET) {
    raw = &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr;
  } else {
    return 0;
  }
  char text[INET6_ADDRSTRLEN];
  if (!inet_ntop(family, raw, text, sizeof text)) return 0;
  text_copy(out, size, text);
  return 1;
}
