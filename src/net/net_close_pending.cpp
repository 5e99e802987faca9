// Closing a descriptor; replaced by the socket primitives.
#include <unistd.h>

#include "net/socket_io.h"

void net_close(net_socket sock) {
  if (sock >= 0) close(sock);
}
