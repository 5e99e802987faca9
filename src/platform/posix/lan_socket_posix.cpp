/*
 * Lists the network interfaces that are up and exchanges UDP datagrams with other machines. The
 * sockets are opened non-blocking, so receive and send return at once and report "nothing now"
 * apart from real errors. Addresses are converted between NetAddress and the system's sockaddr on
 * the way in and out, while the IPv6 scope travels beside them as a separate number.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/lan_socket.h"
#include "platform/posix/udp_bind_posix.h"
#include "platform/sockaddr_convert.h"

namespace {
int prefix_of(const unsigned char* mask, int bytes) {
  int bits = 0;
  for (int i = 0; i < bytes; ++i) {
    for (int b = 7; b >= 0 && (mask[i] >> b) & 1; --b) ++bits;
    if (mask[i] != 0xFF) break;
  }
  return bits;
}

// Needs a non-null ifa_addr, which lan_interfaces checks first. Returns false for families other
// than IPv4 and IPv6, and the caller then reuses the same slot.
bool store_interface(const ifaddrs* ifa, LanInterface* out) {
  std::memset(out, 0, sizeof *out);
  out->index = if_nametoindex(ifa->ifa_name);
  if (ifa->ifa_addr->sa_family == AF_INET) {
    const sockaddr_in* a = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr);
    out->family = ADDR_FAMILY_V4;
    std::memcpy(out->address, &a->sin_addr, 4);
    if (ifa->ifa_netmask) {
      const sockaddr_in* m = reinterpret_cast<const sockaddr_in*>(ifa->ifa_netmask);
      out->prefix_length = prefix_of(reinterpret_cast<const unsigned char*>(&m->sin_addr), 4);
    }
    // On Linux this field shares its storage with the peer address of a point-to-point link, so
    // the flag has to confirm that it holds a broadcast address.
    if ((ifa->ifa_flags & IFF_BROADCAST) && ifa->ifa_broadaddr) {
      const sockaddr_in* b = reinterpret_cast<const sockaddr_in*>(ifa->ifa_broadaddr);
      std::memcpy(out->broadcast, &b->sin_addr, 4);
    }
    return true;
  }
  if (ifa->ifa_addr->sa_family == AF_INET6) {
    const sockaddr_in6* a = reinterpret_cast<const sockaddr_in6*>(ifa->ifa_addr);
    out->family = ADDR_FAMILY_V6;
    std::memcpy(out->address, &a->sin6_addr, 16);
    if (ifa->ifa_netmask) {
      const sockaddr_in6* m = reinterpret_cast<const sockaddr_in6*>(ifa->ifa_netmask);
      out->prefix_length = prefix_of(reinterpret_cast<const unsigned char*>(&m->sin6_addr), 16);
    }
    return true;
  }
  return false;
}

void set_flag(int fd, int level, int name) {
  int on = 1;
  setsockopt(fd, level, name, &on, sizeof on);
}
}  // namespace

int lan_interfaces(LanInterface* out, int capacity) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int n = 0;
  // getifaddrs gives one entry per address, so an interface with both IPv4 and IPv6 takes several
  // slots.
  for (ifaddrs* ifa = list; ifa && n < capacity; ifa = ifa->ifa_next) {
    if (!ifa->ifa_addr || !(ifa->ifa_flags & IFF_UP) || (ifa->ifa_flags & IFF_LOOPBACK)) continue;
    if (store_interface(ifa, &out[n])) ++n;
  }
  freeifaddrs(list);
  return n;
}

net_socket lan_udp_open(int family, int port, int* error) {
  int af = sockaddr_convert::native_family(family);
  int fd = af < 0 ? -1 : socket(af, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = af < 0 ? EAFNOSUPPORT : errno;
    return NET_NO_SOCKET;
  }
  // Both options must be set before the bind, which is where a port conflict is decided.
  set_flag(fd, SOL_SOCKET, SO_REUSEADDR);
  set_flag(fd, SOL_SOCKET, SO_REUSEPORT);
  if (af == AF_INET6) {
    // Keeps this socket to IPv6, so that an IPv4 socket can hold the same port beside it.
    set_flag(fd, IPPROTO_IPV6, IPV6_V6ONLY);
  } else {
    // Without this option the system refuses a send to a broadcast address.
    set_flag(fd, SOL_SOCKET, SO_BROADCAST);
  }
  if (!udp_bind_any_or_close(fd, af, port, error)) return NET_NO_SOCKET;
  return fd;
}

int lan_udp_receive(net_socket sock, void* data, size_t size, NetAddress* from,
                    unsigned* scope, int* error) {
  sockaddr_storage ss;
  socklen_t len = sizeof ss;
  *error = 0;
  *scope = 0;
  // With a 512-byte buffer, a 900-byte datagram makes n 900 and the result 513.
  ssize_t n = recvfrom(sock, data, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&ss), &len);
  if (n < 0) {
    // These three mean that nothing could be read just now, so -1 goes out with *error still 0.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) *error = errno;
    return -1;
  }
  if (!sockaddr_convert::from_sockaddr(reinterpret_cast<sockaddr*>(&ss), from)) return -1;
  if (ss.ss_family == AF_INET6) *scope = reinterpret_cast<sockaddr_in6*>(&ss)->sin6_scope_id;
  // MSG_TRUNC gives the datagram's real length: a longer one than the buffer is reported
  // as longer, so a reader that wants an exact size sees the difference.
  return static_cast<size_t>(n) > size ? static_cast<int>(size) + 1 : static_cast<int>(n);
}

int lan_udp_send(net_socket sock, const NetAddress* to, unsigned scope, const void* data,
                 size_t len, int* error) {
  sockaddr_storage ss;
  socklen_t sl = sockaddr_convert::to_sockaddr(to, &ss);
  if (to->family == ADDR_FAMILY_V6) {
    // Link-local addresses repeat on every link, so the interface index is needed to tell which
    // one is meant.
    reinterpret_cast<sockaddr_in6*>(&ss)->sin6_scope_id = scope;
    // A first byte of 0xFF marks IPv6 multicast, whose outgoing interface is chosen by this
    // option.
    if (to->raw[0] == 0xFF) setsockopt(sock, IPPROTO_IPV6, IPV6_MULTICAST_IF, &scope, sizeof scope);
  }
  ssize_t n = sendto(sock, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ss), sl);
  if (n >= 0) return 1;
  // 0 tells the caller that this datagram was not sent but a later attempt may succeed.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  *error = errno;
  return -1;
}
