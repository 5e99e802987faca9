#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <mswsock.h>
#include <windows.h>

#include "platform/sockaddr_convert.h"
#include "platform/win32/udp_bind_win32.h"
#include "platform/win32/wake_event_win32.h"

bool udp_bind_any_or_close(SOCKET s, int af, int port, int* error) {
  // Winsock reports an ICMP "port unreachable" from an earlier send as a failed receive on
  // the whole socket; a peer that left must not stop the others' datagrams.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  wake_event_watch_socket(s);
  sockaddr_storage ss;
  int len = sockaddr_convert::any_address(af, port, &ss);
  if (bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
    *error = WSAGetLastError();
    wake_event_forget_socket(s);
    closesocket(s);
    return false;
  }
  return true;
}

IP_ADAPTER_ADDRESSES* adapter_list(ULONG family, std::string* buffer) {
  ULONG size = 16 * 1024;
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the two calls; a few rounds settle it.
  for (int round = 0; round < 4 && rc == ERROR_BUFFER_OVERFLOW; ++round) {
    buffer->assign(size, '\0');
    rc = GetAdaptersAddresses(family,
                              GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                              nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&(*buffer)[0]), &size);
  }
  return rc == NO_ERROR ? reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&(*buffer)[0]) : nullptr;
}
