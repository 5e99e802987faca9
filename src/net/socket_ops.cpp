// The socket calls of the lobby, IRC and launch code, on POSIX descriptors.
#include "net/socket_ops.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {

constexpr int LISTEN_BACKLOG = 8;

int native_family(int family) {
  if (family == ADDR_FAMILY_V4) return AF_INET;
  if (family == ADDR_FAMILY_V6) return AF_INET6;
  return -1;
}

socklen_t to_sockaddr(const NetAddress* addr, sockaddr_storage* ss) {
  std::memset(ss, 0, sizeof(*ss));
  if (addr->family == ADDR_FAMILY_V6) {
    sockaddr_in6* s6 = reinterpret_cast<sockaddr_in6*>(ss);
    s6->sin6_family = AF_INET6;
    s6->sin6_port = htons(addr->port);
    std::memcpy(&s6->sin6_addr, addr->raw, 16);
    return sizeof(sockaddr_in6);
  }
  sockaddr_in* s4 = reinterpret_cast<sockaddr_in*>(ss);
  s4->sin_family = AF_INET;
  s4->sin_port = htons(addr->port);
  std::memcpy(&s4->sin_addr, addr->raw, 4);
  return sizeof(sockaddr_in);
}

bool from_sockaddr(const sockaddr* sa, NetAddress* out) {
  std::memset(out, 0, sizeof(*out));
  if (sa->sa_family == AF_INET) {
    const sockaddr_in* s4 = reinterpret_cast<const sockaddr_in*>(sa);
    out->family = ADDR_FAMILY_V4;
    std::memcpy(out->raw, &s4->sin_addr, 4);
    out->port = ntohs(s4->sin_port);
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    const sockaddr_in6* s6 = reinterpret_cast<const sockaddr_in6*>(sa);
    out->family = ADDR_FAMILY_V6;
    std::memcpy(out->raw, &s6->sin6_addr, 16);
    out->port = ntohs(s6->sin6_port);
    return true;
  }
  return false;
}

int set_int_option(net_socket sock, int level, int name, int value) {
  return setsockopt(sock, level, name, &value, sizeof(value));
}

void store(int* error_code, int value) {
  if (error_code) *error_code = value;
}

// Binds a fresh socket of the family to the unspecified address at the port.
int bind_any(net_socket sock, int af, int port) {
  sockaddr_storage ss;
  std::memset(&ss, 0, sizeof(ss));
  socklen_t len;
  if (af == AF_INET6) {
    sockaddr_in6* s6 = reinterpret_cast<sockaddr_in6*>(&ss);
    s6->sin6_family = AF_INET6;
    s6->sin6_addr = in6addr_any;
    s6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in6);
  } else {
    sockaddr_in* s4 = reinterpret_cast<sockaddr_in*>(&ss);
    s4->sin_family = AF_INET;
    s4->sin_addr.s_addr = htonl(INADDR_ANY);
    s4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in);
  }
  return bind(sock, reinterpret_cast<sockaddr*>(&ss), len);
}

}  // namespace

int net_resolve(const char* host, const char* port, int family, NetAddressList* out) {
  out->count = 0;
  if (!host || !host[0]) return EAI_NONAME;
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  int r = getaddrinfo(host, port, &hints, &list);
  if (r != 0) return r < 0 ? r : -r;
  int capacity = static_cast<int>(sizeof(out->items) / sizeof(out->items[0]));
  for (addrinfo* ai = list; ai && out->count < capacity; ai = ai->ai_next) {
    if (ai->ai_addr && from_sockaddr(ai->ai_addr, &out->items[out->count])) ++out->count;
  }
  freeaddrinfo(list);
  return 0;
}

net_socket net_tcp_socket(int family, int* error_code) {
  int af = native_family(family);
  if (af < 0) {
    store(error_code, EAFNOSUPPORT);
    return NET_NO_SOCKET;
  }
  // Close-on-exec so a started game never inherits a lobby or IRC link.
  int sock = socket(af, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) store(error_code, errno);
  return sock;
}

int net_connect_start(net_socket sock, const NetAddress* addr, int* error_code) {
  sockaddr_storage ss;
  socklen_t len = to_sockaddr(addr, &ss);
  if (connect(sock, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
    store(error_code, 0);
    return 1;
  }
  int err = errno;
  store(error_code, err);
  if (err == EINPROGRESS || err == EAGAIN || err == EALREADY || err == EINTR) return 0;
  return -1;
}

int net_connect_check(net_socket sock, int* error_code) {
  pollfd p = {sock, POLLOUT, 0};
  int r = poll(&p, 1, 0);
  if (r == 0) return 0;
  if (r < 0) {
    if (errno == EINTR) return 0;
    store(error_code, errno);
    return -1;
  }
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
  int flags = fcntl(sock, F_GETFL, 0);
  if (flags < 0) return -1;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(sock, F_SETFL, flags) < 0 ? -1 : 0;
}

int net_set_nodelay(net_socket sock) { return set_int_option(sock, IPPROTO_TCP, TCP_NODELAY, 1); }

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
  bool ok = (af != AF_INET6 || set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 1) == 0) &&
            set_int_option(sock, SOL_SOCKET, SO_REUSEADDR, 1) == 0 &&
            bind_any(sock, af, port) == 0 && listen(sock, LISTEN_BACKLOG) == 0 &&
            net_set_nonblocking(sock, 1) == 0;
  if (!ok) {
    store(error_code, errno);
    close(sock);
    return NET_NO_SOCKET;
  }
  return sock;
}

int net_local_port(net_socket sock) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  NetAddress addr;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
  if (!from_sockaddr(reinterpret_cast<sockaddr*>(&ss), &addr)) return -1;
  return addr.port;
}

net_socket net_accept(net_socket listener, char* peer_text, size_t peer_size) {
  sockaddr_storage ss;
  socklen_t len = sizeof(ss);
  int sock = accept4(listener, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (sock < 0) return NET_NO_SOCKET;
  net_set_nodelay(sock);
  if (peer_text && peer_size) {
    NetAddress addr;
    peer_text[0] = '\0';
    if (from_sockaddr(reinterpret_cast<sockaddr*>(&ss), &addr) &&
        !addr_to_text(addr.family, addr.raw, peer_text, peer_size)) {
      peer_text[0] = '\0';
    }
  }
  return sock;
}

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

int net_recv(net_socket sock, char* buf, int len, int* would_block) {
  if (would_block) *would_block = 0;
  if (len <= 0) return 0;
  ssize_t r = recv(sock, buf, static_cast<size_t>(len), 0);
  if (r < 0 && would_block) {
    *would_block = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 1 : 0;
  }
  return static_cast<int>(r);
}

int net_send(net_socket sock, const char* buf, int len, int* would_block) {
  if (would_block) *would_block = 0;
  if (len <= 0) return 0;
  // MSG_NOSIGNAL: a peer that vanished must give -1 here, never kill the process.
  ssize_t r = send(sock, buf, static_cast<size_t>(len), MSG_NOSIGNAL);
  if (r < 0 && would_block) {
    *would_block = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 1 : 0;
  }
  return static_cast<int>(r);
}

int net_last_error() { return errno; }

NetErrorKind net_error_kind(int code) {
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

int net_udp_port_check(int family, int port, int* error_code) {
  int af = native_family(family);
  if (af < 0) return -1;
  int sock = socket(af, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (sock < 0) return -1;
  if (af == AF_INET6) set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  int r = bind_any(sock, af, port) == 0 ? 1 : 0;
  if (!r) store(error_code, errno);
  close(sock);
  return r;
}

bool net_udp_port_free(int port) {
  return net_udp_port_check(ADDR_FAMILY_V6, port, nullptr) != 0 &&
         net_udp_port_check(ADDR_FAMILY_V4, port, nullptr) != 0;
}
