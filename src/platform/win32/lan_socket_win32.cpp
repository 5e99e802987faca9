/*
 * Finds the local network's interfaces and sends and receives UDP datagrams on them without
 * blocking. The interface list gives each address its index and, for IPv4, its broadcast address;
 * an index serves as the IPv6 scope when sending, and a receive hands the sender's scope back.
 * Sockets opened on a fixed IPv6 port use the same list to join the all-nodes group. Receives work
 * with the wake event, which can say that a read is not worth trying and is told when a socket was
 * found empty.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/lan_socket.h"
#include "platform/sockaddr_convert.h"
#include "platform/win32/udp_bind_win32.h"
#include "platform/win32/wake_event_win32.h"
#include "platform/win32/winsock_start.h"

namespace {
void set_flag(SOCKET s, int level, int name) {
  DWORD on = 1;
  setsockopt(s, level, name, reinterpret_cast<const char*>(&on), sizeof on);
}

// Windows hands a multicast datagram only to sockets that joined its group, even the
// all-nodes group every interface is in: an answering socket joins ff02::1 on each IPv6
// interface there is now, so askers' queries reach it. A join that fails leaves that
// interface to IPv4.
void join_all_nodes(SOCKET s) {
  LanInterface found[32];
  int n = lan_interfaces(found, 32);
  for (int i = 0; i < n; ++i) {
    if (found[i].family != ADDR_FAMILY_V6) continue;
    bool joined = false;
    // The list holds one entry per address, so an interface with two IPv6 addresses appears twice.
    // It is joined only at its first entry, since a second join of the same group there would
    // fail.
    for (int j = 0; j < i; ++j) {
      joined = joined || (found[j].family == ADDR_FAMILY_V6 && found[j].index == found[i].index);
    }
    if (joined) continue;
    ipv6_mreq group{};
    group.ipv6mr_multiaddr.s6_addr[0] = 0xFF;
    group.ipv6mr_multiaddr.s6_addr[1] = 0x02;
    group.ipv6mr_multiaddr.s6_addr[15] = 0x01;
    group.ipv6mr_interface = found[i].index;
    setsockopt(s, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&group),
               sizeof group);
  }
}

// The directed broadcast of an IPv4 address and its prefix.
void broadcast_of(const unsigned char* address, int prefix, unsigned char* out) {
  for (int i = 0; i < 4; ++i) {
    int bits = prefix - 8 * i;
    unsigned char host = bits >= 8 ? 0 : bits <= 0 ? 0xFF : static_cast<unsigned char>(0xFF >> bits);
    out[i] = static_cast<unsigned char>(address[i] | host);
  }
}

bool store_unicast(const IP_ADAPTER_ADDRESSES* a, const IP_ADAPTER_UNICAST_ADDRESS* u,
                   LanInterface* out) {
  const sockaddr* sa = u->Address.lpSockaddr;
  if (!sa) return false;
  // Zeroing first leaves the broadcast field all zero for IPv6 and for IPv4 prefixes without a
  // broadcast.
  std::memset(out, 0, sizeof *out);
  out->prefix_length = u->OnLinkPrefixLength;
  if (sa->sa_family == AF_INET) {
    out->family = ADDR_FAMILY_V4;
    std::memcpy(out->address, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
    out->index = a->IfIndex;
    // Prefixes 31 and 32 leave no room for a broadcast address.
    if (out->prefix_length < 31) broadcast_of(out->address, out->prefix_length, out->broadcast);
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    out->family = ADDR_FAMILY_V6;
    std::memcpy(out->address, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, 16);
    // Since Vista one index serves both families; some systems (Wine among them) leave
    // Ipv6IfIndex zero, and a zero scope id would leave the interface unasked.
    out->index = a->Ipv6IfIndex ? a->Ipv6IfIndex : a->IfIndex;
    return true;
  }
  return false;
}
}  // namespace

int lan_interfaces(LanInterface* out, int capacity) {
  std::string buffer;
  int count = 0;
  for (auto* a = adapter_list(AF_UNSPEC, &buffer); a && count < capacity; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (auto* u = a->FirstUnicastAddress; u && count < capacity; u = u->Next) {
      // The count moves on only for a stored address, so a slot that was refused is used again by
      // the next one.
      if (store_unicast(a, u, &out[count])) ++count;
    }
  }
  return count;
}

net_socket lan_udp_open(int family, int port, int* error) {
  int af = sockaddr_convert::native_family(family);
  SOCKET s = af < 0 ? INVALID_SOCKET : winsock_socket(af, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    *error = af < 0 ? WSAEAFNOSUPPORT : WSAGetLastError();
    return NET_NO_SOCKET;
  }
  // On Windows SO_REUSEADDR alone lets several programs share the port, and each hears a
  // broadcast.
  set_flag(s, SOL_SOCKET, SO_REUSEADDR);
  // V6ONLY keeps the IPv6 socket off IPv4 traffic, so an IPv4 socket can use the same port beside
  // it. Broadcast exists only in IPv4 and must be allowed before a send to such an address
  // succeeds.
  if (af == AF_INET6) {
    set_flag(s, IPPROTO_IPV6, IPV6_V6ONLY);
  } else {
    set_flag(s, SOL_SOCKET, SO_BROADCAST);
  }
  if (!udp_bind_any_or_close(s, af, port, error)) return NET_NO_SOCKET;
  // Port 0 lets the system pick the port, so queries sent to a known port would not arrive there
  // and joining would gain nothing.
  if (af == AF_INET6 && port != 0) join_all_nodes(s);
  return s;
}

int lan_udp_receive(net_socket sock, void* data, size_t size, NetAddress* from,
                    unsigned* scope, int* error) {
  sockaddr_storage ss;
  int len = sizeof ss;
  *error = 0;
  *scope = 0;
  SOCKET s = static_cast<SOCKET>(sock);
  if (wake_event_skip_read(&s, 1)) return -1;
  int n = recvfrom(s, static_cast<char*>(data), static_cast<int>(size), 0, reinterpret_cast<sockaddr*>(&ss), &len);
  bool cut = false;
  if (n == SOCKET_ERROR) {
    int err = WSAGetLastError();
    // WSAEMSGSIZE still delivers the first part of the datagram and its sender, so it goes on
    // below as a cut datagram.
    if (err != WSAEMSGSIZE) {
      if (err != WSAEWOULDBLOCK && err != WSAEINTR) *error = err;
      // Tells the wake event that the socket is drained.
      if (err == WSAEWOULDBLOCK) wake_event_found(s, true);
      return -1;
    }
    cut = true;
  }
  if (!sockaddr_convert::from_sockaddr(reinterpret_cast<sockaddr*>(&ss), from)) return -1;
  if (ss.ss_family == AF_INET6) *scope = reinterpret_cast<sockaddr_in6*>(&ss)->sin6_scope_id;
  // A cut datagram returns one more than the buffer holds, so with 512 bytes the caller sees 513
  // and knows the data is incomplete.
  return cut ? static_cast<int>(size) + 1 : n;
}

int lan_udp_send(net_socket sock, const NetAddress* to, unsigned scope, const void* data,
                 size_t len, int* error) {
  SOCKET s = static_cast<SOCKET>(sock);
  sockaddr_storage ss;
  int sl = sockaddr_convert::to_sockaddr(to, &ss);
  if (to->family == ADDR_FAMILY_V6) {
    reinterpret_cast<sockaddr_in6*>(&ss)->sin6_scope_id = scope;
    // A first byte of FF marks an IPv6 multicast address; the interface it leaves by is a socket
    // option and is set again before each such send.
    if (to->raw[0] == 0xFF) {
      DWORD index = scope;
      setsockopt(s, IPPROTO_IPV6, IPV6_MULTICAST_IF, reinterpret_cast<const char*>(&index), sizeof index);
    }
  }
  int n = sendto(s, static_cast<const char*>(data), static_cast<int>(len), 0,
                 reinterpret_cast<sockaddr*>(&ss), sl);
  if (n != SOCKET_ERROR) return 1;
  int err = WSAGetLastError();
  // Zero means nothing was sent but the socket is fine, so the caller may try again; *error stays
  // untouched.
  if (err == WSAEWOULDBLOCK || err == WSAEINTR) return 0;
  *error = err;
  return -1;
}
