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
