#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sockaddr_convert.h"
#include "platform/udp_probe.h"

net_socket udp_bind_any(int family, int port, int* error) {
  int af = family == 6 ? AF_INET6 : AF_INET;
  int fd = socket(af, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = errno;
    return NET_NO_SOCKET;
  }
  if (family == 6) {
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  sockaddr_storage ss;
  socklen_t len = sockaddr_convert::any_address(af, port, &ss);
  if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
    *error = errno;
    close(fd);
    return NET_NO_SOCKET;
  }
  return fd;
}

int udp_probe_bind(int family, int port, int* error) {
  int probe_error = 0;
  net_socket fd = udp_bind_any(family, port, &probe_error);
  if (fd != NET_NO_SOCKET) {
    net_close(fd);
    return 1;
  }
  // Only a refused bind means the port is taken; a socket that could not be made at all
  // (a family the machine lacks, no descriptors left) says nothing about the port.
  if (probe_error != EADDRINUSE && probe_error != EACCES && probe_error != EADDRNOTAVAIL) return -1;
  *error = probe_error;
  return 0;
}
