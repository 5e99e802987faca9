/*
 * Opens a UDP socket for IPv4 or IPv6 and hands it to the shared bind step.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "platform/udp_probe.h"
#include "platform/win32/udp_bind_win32.h"
#include "platform/win32/winsock_start.h"

net_socket udp_bind_any(int family, int port, int* error) {
  int af = family == 6 ? AF_INET6 : AF_INET;
  SOCKET s = winsock_socket(af, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return NET_NO_SOCKET;
  }
  // Must come before the bind; with the option off, an IPv6 socket can carry IPv4 traffic too.
  if (family == 6) {
    DWORD off = 0;
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
  }
  // The helper has already closed s and set *error.
  if (!udp_bind_any_or_close(s, af, port, error)) return NET_NO_SOCKET;
  return s;
}
