#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include "platform/sockaddr_convert.h"
#include "platform/udp_probe.h"
#include "platform/win32/winsock_start.h"

net_socket udp_bind_any(int family, int port, int* error) {
  winsock_start();
  int af = family == 6 ? AF_INET6 : AF_INET;
  SOCKET s = WSASocketW(af, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return NET_NO_SOCKET;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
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

int udp_probe_bind(int family, int port, int* error) {
  int probe_error = 0;
  net_socket s = udp_bind_any(family, port, &probe_error);
  if (s != NET_NO_SOCKET) {
    net_close(s);
    return 1;
  }
  // Only a refused bind means the port is taken; a socket that could not be made at all
  // (a family the machine lacks) says nothing about the port.
  if (probe_error != WSAEADDRINUSE && probe_error != WSAEACCES && probe_error != WSAEADDRNOTAVAIL) return -1;
  *error = probe_error;
  return 0;
}
