/*
 * Makes a non-blocking, close-on-exec UDP socket and binds it through udp_bind_any_or_close, which
 * has already closed it on failure.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/udp_bind_posix.h"
#include "platform/udp_probe.h"

net_socket udp_bind_any(int family, int port, int* error) {
  int af = family == 6 ? AF_INET6 : AF_INET;
  int fd = socket(af, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = errno;
    return NET_NO_SOCKET;
  }
  // Must precede the bind; Linux refuses the change afterwards.
  if (family == 6) {
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  if (!udp_bind_any_or_close(fd, af, port, error)) return NET_NO_SOCKET;
  return fd;
}
