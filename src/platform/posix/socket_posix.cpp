// Sockets on POSIX descriptors.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sockaddr_convert.h"
#include "platform/socket.h"
#include "platform/text_copy.h"

using sockaddr_convert::any_address;
using sockaddr_convert::from_sockaddr;
using sockaddr_convert::native_family;
using sockaddr_convert::to_sockaddr;

namespace {

constexpr int LISTEN_BACKLOG = 8;

// Returns 0 on success and -1 with errno set, as setsockopt does.
int set_int_option(net_socket sock, int level, int name, int value) {
  return setsockopt(sock, level, name, &value, sizeof(value));
}

void store(int* error_code, int value) {
  if (error_code) *error_code = value;
}

int bind_any(net_socket sock, int af, int port) {
  sockaddr_storage ss;
  socklen_t len = any_address(af, port, &ss);
  return bind(sock, reinterpret_cast<sockaddr*>(&ss), len);
}

// An interrupted call counts as "try again later" too, so callers need no case of their own for
// it.
bool would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

// Fills out with at most as many addresses as it has room for. Returns 0 or a negative resolver
// code; 0 can still come with a count of 0 when no address could be converted.
int net_resolve(const char* host, const char* port, int family, NetAddressList* out) {
  out->count = 0;
  if (!host || !host[0]) return EAI_NONAME;
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  int r = getaddrinfo(host, port, &hints, &list);
  // Resolver codes are forced negative to keep them apart from errno values, which are positive;
  // net_error_kind and net_error_text rely on that sign.
  if (r != 0) return r < 0 ? r : -r;
  int capacity = static_cast<int>(sizeof(out->items) / sizeof(out->items[0]));
  for (addrinfo* ai = list; ai && out->count < capacity; ai = ai->ai_next) {
    if (ai->ai_addr && from_sockaddr(ai->ai_addr, &out->items[out->count])) ++out->count;
  }
  freeaddrinfo(list);
  return 0;
}

// Returns 1 when parsed, 0 for text that is no address of this family and -1 for an unknown
// family. raw is written only on 1, as the parsing goes through a local buffer.
int net_text_to_raw(int family, const char* text, unsigned char* raw) {
  int af = native_family(family);
  if (af < 0) return -1;
  unsigned char parsed[16];
  if (!text || inet_pton(af, text, parsed) != 1) return 0;
  std::memcpy(raw, parsed, af == AF_INET ? 4 : 16);
  return 1;
}

bool net_raw_to_text(int family, const unsigned char* raw, char* out, size_t size) {
  int af = native_family(family);
  char text[INET6_ADDRSTRLEN];
  // An address that does not fit is refused, since a shortened one could read as a different
  // address.
  if (af < 0 || !inet_ntop(af, raw, text, sizeof(text)) || std::strlen(text) >= size) return false;
  text_copy(out, size, text);
  return true;
}

net_socket net_tcp_socket(int family, int* error_code) {
  int af = native_family(family);
  if (af < 0) {
    store(error_code, EAFNOSUPPORT);
    return NET_NO_SOCKET;
  }
  // Non-blocking from the start, so that net_connect_start returns without waiting for the peer.
  int sock = socket(af, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) store(error_code, errno);
  return sock < 0 ? NET_NO_SOCKET : sock;
}

// Returns 1 when connected at once, 0 while the attempt is under way and -1 when it failed. After
// 0, net_connect_wait gives the outcome.
int net_connect_start(net_socket sock, const NetAddress* addr, int* error_code) {
  sockaddr_storage ss;
  socklen_t len = to_sockaddr(addr, &ss);
  if (connect(sock, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
    store(error_code, 0);
    return 1;
  }
  int err = errno;
  store(error_code, err);
  // An interrupted connect carries on in the background, so EINTR belongs with the pending cases.
  if (err == EINPROGRESS || err == EAGAIN || err == EALREADY || err == EINTR) return 0;
  return -1;
}

int net_connect_wait(net_socket sock, int wait_ms, int* error_code) {
  // poll instead of select: descriptors above FD_SETSIZE must not overrun an fd_set.
  pollfd p = {sock, POLLOUT, 0};
  // poll would wait without limit on a negative time, so that becomes 0, a check without waiting.
  int r = poll(&p, 1, wait_ms < 0 ? 0 : wait_ms);
  if (r == 0) return 0;
  if (r < 0) {
    if (errno == EINTR) return 0;
    store(error_code, errno);
    return -1;
  }
  // A socket also becomes writable when its connect fails, so the outcome has to come from
  // SO_ERROR. Reading it clears it, which is why it is handed on straight away.
  int so_error = 0;
  socklen_t len = sizeof(so_error);
  if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) {
    store(error_code, errno);
    return -1;
  }
  if (so_error != 0 || !(p.revents & POLLOUT)) {
    store(error_code, so_error ? so_error : ENOTCONN);
    return -1;
  }
  store(error_code, 0);
  return 1;
}

int net_set_nonblocking(net_socket sock, int on) {
  // The present flags are read first so that only O_NONBLOCK changes.
  int flags = fcntl(sock, F_GETFL, 0);
  if (flags < 0) return -1;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(sock, F_SETFL, flags) < 0 ? -1 : 0;
}

int net_set_nodelay(net_socket sock) { return set_int_option(sock, IPPROTO_TCP, TCP_NODELAY, 1); }

// 2500 ms splits into 2 s and 500000 µs; 0 means no time limit. The limits matter only while the
// socket is in blocking mode.
int net_set_io_timeouts(net_socket sock, int recv_ms, int send_ms) {
  timeval rcv = {recv_ms / 1000, (recv_ms % 1000) * 1000};
  timeval snd = {send_ms / 1000, (send_ms % 1000) * 1000};
  if (setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof(rcv)) != 0) return -1;
  return setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof(snd)) != 0 ? -1 : 0;
}

net_socket net_listen_tcp(int family, int port, int* error_code) {
  int af = native_family(family);
  if (af < 0) {
    store(error_code, EAFNOSUPPORT);
    return NET_NO_SOCKET;
  }
  int sock = socket(af, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) {
    store(error_code, errno);
    return NET_NO_SOCKET;
  }
  // The chain stops at the first failing step, so errno belongs to that step. The two options come
  // before the bind because they affect it: one leaves the IPv4 port free, the other allows a
  // restart while old connections on the port are still timing out.
  bool ok = (af != AF_INET6 || set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 1) == 0) &&
            set_int_option(sock, SOL_SOCKET, SO_REUSEADDR, 1) == 0 &&
            bind_any(sock, af, port) == 0 && listen(sock, LISTEN_BACKLOG) == 0 &&
            net_set_nonblocking(sock, 1) == 0;
  if (!ok) {
    // Stored before close, which may change errno.
    store(error_code, errno);
    close(sock);
    return NET_NO_SOCKET;
  }
  return sock;
}

// Gives the port actually in use, which is how to learn the one the system chose after binding to
// port 0. Returns -1 on failure.
int net_local_port(net_socket sock) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  NetAddress addr;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
  if (!from_sockaddr(reinterpret_cast<sockaddr*>(&ss), &addr)) return -1;
  return addr.port;
}

net_socket net_accept_from(net_socket listener, NetAddress* peer) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  // The accepted socket does not take over the listener's non-blocking mode on Linux, so both
  // flags are asked for here.
  int sock = accept4(listener, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (sock < 0) return NET_NO_SOCKET;
  // The connection is kept even if its address cannot be converted; family 0 then marks the peer
  // as unknown.
  if (peer && !from_sockaddr(reinterpret_cast<sockaddr*>(&ss), peer)) peer->family = 0;
  return sock;
}

bool net_peer_address(net_socket sock, NetAddress* out) {
  if (sock == NET_NO_SOCKET) return false;
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  return getpeername(sock, reinterpret_cast<sockaddr*>(&ss), &len) == 0 &&
         from_sockaddr(reinterpret_cast<sockaddr*>(&ss), out);
}

// Sets ready[i] to 1 or 0 for each socket without waiting and returns how many are ready. The work
// goes in batches that fit a fixed array: 150 sockets take polls of 64, 64 and 22. On -1 the
// entries from the failing batch onward are not written.
int net_poll_readable(const net_socket* socks, int n, int* ready) {
  constexpr int BATCH = 64;
  int total = 0;
  for (int base = 0; base < n; base += BATCH) {
    pollfd fds[BATCH];
    int count = n - base < BATCH ? n - base : BATCH;
    for (int i = 0; i < count; ++i) {
      fds[i].fd = socks[base + i];  // negative descriptors are ignored by poll
      fds[i].events = POLLIN;
      fds[i].revents = 0;
    }
    int r = poll(fds, static_cast<nfds_t>(count), 0);
    // An interrupted poll is no failure: r is then negative, so the loop below marks the whole
    // batch as not ready.
    if (r < 0 && errno != EINTR) return -1;
    for (int i = 0; i < count; ++i) {
      // A hang-up or error counts as readable so that the next receive reports it.
      bool is_ready = r > 0 && fds[i].fd >= 0 && fds[i].revents != 0;
      ready[base + i] = is_ready ? 1 : 0;
      total += is_ready ? 1 : 0;
    }
  }
  return total;
}

// Returns the bytes received, 0 when the peer has closed the connection, or -1. On -1,
// *would_block_out tells "nothing yet" from a broken connection. A len of 0 or less also returns
// 0, so callers should ask for at least one byte.
int net_recv(net_socket sock, char* buf, int len, int* would_block_out) {
  if (would_block_out) *would_block_out = 0;
  if (len <= 0) return 0;
  ssize_t r = recv(sock, buf, static_cast<size_t>(len), 0);
  if (r < 0 && would_block_out) *would_block_out = would_block(errno) ? 1 : 0;
  return static_cast<int>(r);
}

// May send fewer bytes than len, and the caller has to send the rest later. On -1,
// *would_block_out set to 1 means that the connection is still usable.
int net_send(net_socket sock, const char* buf, int len, int* would_block_out) {
  if (would_block_out) *would_block_out = 0;
  if (len <= 0) return 0;
  // MSG_NOSIGNAL: a peer that vanished must give -1 here, never kill the process.
  ssize_t r = send(sock, buf, static_cast<size_t>(len), MSG_NOSIGNAL);
  if (r < 0 && would_block_out) *would_block_out = would_block(errno) ? 1 : 0;
  return static_cast<int>(r);
}

void net_close(net_socket sock) {
  if (sock != NET_NO_SOCKET) close(sock);
}

// Valid only right after the failed call, since later system calls may overwrite errno.
int net_last_error() { return errno; }

NetErrorKind net_error_kind(int code) {
  // Negative codes are the resolver's, as net_resolve returns them; the rest are errno values.
  if (code < 0) {
    switch (code) {
      case EAI_NONAME:
      case EAI_NODATA:
      case EAI_AGAIN:
      case EAI_FAIL:
        return NET_ERR_NAME_NOT_FOUND;
      default:
        return NET_ERR_OTHER;
    }
  }
  switch (code) {
    case ECONNREFUSED:
      return NET_ERR_REFUSED;
    case ETIMEDOUT:
      return NET_ERR_TIMED_OUT;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return NET_ERR_UNREACHABLE;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    case EINVAL:
      return NET_ERR_BAD_ADDRESS;
    default:
      return NET_ERR_OTHER;
  }
}

int net_code_timed_out() { return ETIMEDOUT; }
int net_code_host_unreachable() { return EHOSTUNREACH; }
int net_code_not_supported() { return EAFNOSUPPORT; }

void net_error_text(int code, char* out, size_t size) {
  // The sign picks the table: gai_strerror knows resolver codes, strerror knows errno values.
  const char* text = code < 0 ? gai_strerror(code) : std::strerror(code);
  if (text && text[0]) {
    text_copy(out, size, text);
  } else {
    std::snprintf(out, size, "error %d", code);
  }
}

// A full send buffer also gives false, so false does not prove that the address is unreachable.
bool net_udp_send_to(net_socket sock, const NetAddress* to, const void* data, size_t len) {
  sockaddr_storage ss;
  socklen_t slen = to_sockaddr(to, &ss);
  return sendto(sock, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ss), slen) >= 0;
}

// Returns the datagram's length, or -1 when none could be read. MSG_DONTWAIT keeps this from
// waiting even on a blocking socket.
int net_udp_receive_from(net_socket sock, void* data, size_t size, NetAddress* from) {
  sockaddr_storage ss{};
  ssize_t n = -1;
  // An ICMP error from an earlier send (a peer's port closed) is reported by one receive
  // each; datagrams may still wait behind it.
  for (int tries = 0; tries < 8 && n < 0; ++tries) {
    socklen_t slen = sizeof ss;
    n = recvfrom(sock, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&ss), &slen);
    // An empty queue ends the search at once; other errors use up one of the eight tries.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
  }
  if (n < 0) return -1;
  // The datagram is still delivered when its sender cannot be converted; from is then all zero.
  if (!from_sockaddr(reinterpret_cast<sockaddr*>(&ss), from)) std::memset(from, 0, sizeof *from);
  return static_cast<int>(n);
}

int net_socket_family(net_socket sock) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return ss.ss_family == AF_INET6 ? ADDR_FAMILY_V6 : ss.ss_family == AF_INET ? ADDR_FAMILY_V4 : 0;
}

// Finds the local address the system would use to reach target. Connecting a UDP socket sends
// nothing: the kernel only picks a route and a source address, which getsockname then reads.
bool net_source_address(const NetAddress* target, NetAddress* local) {
  int af = native_family(target->family);
  if (af < 0) return false;
  int sock = socket(af, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (sock < 0) return false;
  // Allows IPv4 addresses written in IPv6 form as targets too.
  if (af == AF_INET6) set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  sockaddr_storage to;
  socklen_t to_len = to_sockaddr(target, &to);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  bool found = connect(sock, reinterpret_cast<sockaddr*>(&to), to_len) == 0 &&
               getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) == 0 &&
               from_sockaddr(reinterpret_cast<sockaddr*>(&ss), local);
  close(sock);
  return found;
}

// Collects the IPv6 addresses of interfaces that are up, leaving out loopback. An interface with
// several addresses fills several entries.
int net_interface_ipv6(unsigned char (*raw)[16], int capacity) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int count = 0;
  for (ifaddrs* it = list; it && count < capacity; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET6) continue;
    if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    std::memcpy(raw[count++], &reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr, 16);
  }
  freeifaddrs(list);
  return count;
}

// Returns 1 when the port could be bound, 0 when the bind failed, with the reason in error_code,
// and -1 when no test was possible. The test socket is closed again, so the answer holds only for
// that moment.
int net_udp_port_check(int family, int port, int* error_code) {
  int af = native_family(family);
  if (af < 0) return -1;
  int sock = socket(af, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (sock < 0) return -1;
  // With IPv6-only off, the bind covers the IPv4 side of the port as well.
  if (af == AF_INET6) set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  int r = bind_any(sock, af, port) == 0 ? 1 : 0;
  if (!r) store(error_code, errno);
  close(sock);
  return r;
}

bool net_default_gateway_v4(unsigned char raw[4]) {
  // The kernel's routing table: the default route is the one with destination 0 whose
  // gateway flag is set; addresses are hexadecimal in the machine's byte order.
  FILE* routes = std::fopen("/proc/net/route", "r");
  if (!routes) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, routes)) {
    char name[64];
    unsigned long destination = 0, gateway = 0, flags = 0;
    // The table's heading line does not yield four such fields and is skipped here.
    if (std::sscanf(line, "%63s %lx %lx %lx", name, &destination, &gateway, &flags) != 4) continue;
    constexpr unsigned long kRouteUp = 0x1, kRouteGateway = 0x2;
    if (destination != 0 || (flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway)) continue;
    uint32_t g = static_cast<uint32_t>(gateway);
    // Copying the number's memory gives the address bytes in network order: on a little-endian
    // machine 0101A8C0 becomes C0 A8 01 01.
    std::memcpy(raw, &g, 4);
    found = true;
  }
  std::fclose(routes);
  return found;
}

// Returns 1 when a receive would not wait, which includes a hang-up or error, 0 when time ran out
// or a signal interrupted the wait, and -1 when poll failed.
int net_wait_readable(net_socket sock, int wait_ms) {
  pollfd p = {sock, POLLIN, 0};
  int r = poll(&p, 1, wait_ms < 0 ? 0 : wait_ms);
  if (r < 0) return errno == EINTR ? 0 : -1;
  return r > 0 ? 1 : 0;
}
