#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include "platform/sockaddr_convert.h"
#include "platform/udp_probe.h"
#include "platform/win32/winsock_start.h"

net_socket udp_bind_any(int family, int port, int* error) {
  int af = family == 6 ? AF_INET6 : AF_INET;
  SOCKET s = winsock_socket(af, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return NET_NO_SOCKET;
  }
  if (family == 6) {
    DWORD off = 0;
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
  }
  // Winsock reports an ICMP "port unreachable" from an earlier send as a failed receive on
  // the whole socket; a peer that left must not stop the others' datagrams.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  u_long nonblocking = 1;
  ioctlsocket(s, FIONBIO, &nonblocking);
  sockaddr_storage ss;
  int len = sockaddr_convert::any_address(af, port, &ss);
  if (bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
    *error = WSAGetLastError();
    closesocket(s);
    return NET_NO_SOCKET;
  }
  return s;
}
