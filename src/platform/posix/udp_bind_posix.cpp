/*
 * Binds a socket to its family's unspecified address; on failure errno is saved before close,
 * which could overwrite it.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/udp_bind_posix.h"
#include "platform/sockaddr_convert.h"

bool udp_bind_any_or_close(int fd, int af, int port, int* error) {
  sockaddr_storage ss;
  socklen_t len = sockaddr_convert::any_address(af, port, &ss);
  if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
    *error = errno;
    close(fd);
    return false;
  }
  return true;
}
