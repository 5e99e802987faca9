// Sockets on Winsock 2.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error_text.h"
#include "platform/sockaddr_convert.h"
#include "platform/socket.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"
#include "platform/win32/wake_event_win32.h"
#include "platform/win32/udp_bind_win32.h"
#include "platform/win32/winsock_start.h"

using sockaddr_convert::any_address;
using sockaddr_convert::from_sockaddr;
using sockaddr_convert::native_family;
using sockaddr_convert::to_sockaddr;

namespace {

constexpr int LISTEN_BACKLOG = 8;

SOCKET native(net_socket sock) { return static_cast<SOCKET>(sock); }

int set_int_option(SOCKET sock, int level, int name, int value) {
  return setsockopt(sock, level, name, reinterpret_cast<const char*>(&value), sizeof(value));
}

// Callers may pass null when they do not want the code.
void store(int* error_code, int value) {
  if (error_code) *error_code = value;
}

// These codes mean "not now" and leave the connection usable; net_recv and net_send report them
// apart from real failures.
bool would_block(int err) { return err == WSAEWOULDBLOCK || err == WSAEINTR || err == WSAEINPROGRESS; }

// A TCP socket of the family, or INVALID_SOCKET with *error_code set.
SOCKET stream_socket(int family, int* error_code) {
  int af = native_family(family);
  if (af < 0) {
    store(error_code, WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  SOCKET sock = winsock_socket(af, SOCK_STREAM, IPPROTO_TCP);
  if (sock == INVALID_SOCKET) store(error_code, WSAGetLastError());
  return sock;
}

// Returns 0 on success; on failure the reason is left in WSAGetLastError for the caller to fetch
// before its next Winsock call.
int bind_any(SOCKET sock, int af, int port) {
  sockaddr_storage ss;
  int len = any_address(af, port, &ss);
  return bind(sock, reinterpret_cast<sockaddr*>(&ss), len);
}

// Meanings for the codes the lobby meets most, for systems whose message table lacks
// them (Wine's has few); the system's own text is preferred.
const char* known_meaning(int code) {
  switch (code) {
    case WSAECONNREFUSED: return "connection refused";
    case WSAETIMEDOUT: return "connection timed out";
    case WSAENETUNREACH: return "network unreachable";
    case WSAEHOSTUNREACH: return "host unreachable";
    case WSAECONNRESET: return "connection reset by peer";
    case WSAECONNABORTED: return "connection aborted";
    case WSAEADDRINUSE: return "address already in use";
    case WSAEADDRNOTAVAIL: return "address not available";
    case WSAEAFNOSUPPORT: return "address family not supported";
    case WSAEACCES: return "permission denied";
    case WSAEINVAL: return "invalid argument";
    case WSAENETDOWN: return "network is down";
    case WSAEWOULDBLOCK: return "operation would block";
    case WSAENOTCONN: return "socket not connected";
    case WSAEMFILE: return "too many open sockets";
    case WSANOTINITIALISED: return "Winsock not started";
    case WSAHOST_NOT_FOUND: return "host name not found";
    case WSATRY_AGAIN: return "name lookup failed for now, try again";
    case WSANO_RECOVERY: return "name lookup failed";
    case WSANO_DATA: return "name has no address of that kind";
    default: return nullptr;
  }
}

}  // namespace

// Every socket is made non-inheritable, so a started game never holds a lobby link even
// if something starts a process with inheritance on.
SOCKET winsock_socket(int af, int type, int protocol) {
  // Winsock must be running before the first socket is made; later calls cost next to nothing.
  winsock_start();
  SOCKET s = WSASocketW(af, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    // Systems before Windows 7 SP1 lack the flag; clear the inheritance afterwards.
    s = WSASocketW(af, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  }
  return s;
}

void winsock_start() {
  // A function-local static is started exactly once even when two threads race here.
  static const bool started = [] {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    // Pairs the successful start with one cleanup when the process exits.
    std::atexit([] { WSACleanup(); });
    return true;
  }();
  (void)started;
}

// Returns 0 or a negative lookup code. The sign keeps lookup failures apart from socket errors,
// which are positive, and net_error_kind and net_error_text rely on it. A result of 0 can still
// come with an empty list, when no address could be converted.
int net_resolve(const char* host, const char* port, int family, NetAddressList* out) {
  out->count = 0;
  if (!host || !host[0]) return -WSAHOST_NOT_FOUND;
  winsock_start();
  ADDRINFOW hints;
  std::memset(&hints, 0, sizeof(hints));
  // A family other than 4 or 6 asks for both kinds of address.
  hints.ai_family = family == 4 ? AF_INET : family == 6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* list = nullptr;
  std::wstring whost = utf8_to_utf16(host);
  std::wstring wport = utf8_to_utf16(port);
  int r = GetAddrInfoW(whost.c_str(), port && *port ? wport.c_str() : nullptr, &hints, &list);
  // Lookup errors come back positive, so 11001 is returned as -11001.
  if (r != 0) return r < 0 ? r : -r;
  int capacity = static_cast<int>(sizeof(out->items) / sizeof(out->items[0]));
  for (ADDRINFOW* ai = list; ai && out->count < capacity; ai = ai->ai_next) {
    // An address that cannot be converted does not advance the count, and the next one takes its
    // slot. Addresses beyond the list's capacity are dropped.
    if (ai->ai_addr && from_sockaddr(ai->ai_addr, &out->items[out->count])) ++out->count;
  }
  FreeAddrInfoW(list);
  return 0;
}

// Returns 1 for a parsed address, 0 for text that is not an address of this family and -1 for an
// unknown family. raw is written only on 1, with 4 bytes for IPv4 or 16 for IPv6.
int net_text_to_raw(int family, const char* text, unsigned char* raw) {
  int af = native_family(family);
  if (af < 0) return -1;
  winsock_start();
  unsigned char parsed[16];
  if (!text || inet_pton(af, text, parsed) != 1) return 0;
  std::memcpy(raw, parsed, af == AF_INET ? 4 : 16);
  return 1;
}

bool net_raw_to_text(int family, const unsigned char* raw, char* out, size_t size) {
  int af = native_family(family);
  if (af < 0) return false;
  winsock_start();
  char text[INET6_ADDRSTRLEN];
  unsigned char copy[16];
  std::memcpy(copy, raw, af == AF_INET ? 4 : 16);
  // Text as long as the buffer is refused too, because the ending zero would not fit.
  if (!inet_ntop(af, copy, text, sizeof(text)) || std::strlen(text) >= size) return false;
  text_copy(out, size, text);
  return true;
}

net_socket net_tcp_socket(int family, int* error_code) {
  SOCKET sock = stream_socket(family, error_code);
  if (sock != INVALID_SOCKET) net_set_nonblocking(sock, 1);
  return sock == INVALID_SOCKET ? NET_NO_SOCKET : sock;
}

// Returns 1 when connected at once, 0 while the attempt is under way and -1 when it failed. After
// 0 the caller goes on with net_connect_wait; *error_code then holds the "in progress" code, not a
// failure.
int net_connect_start(net_socket sock, const NetAddress* addr, int* error_code) {
  sockaddr_storage ss;
  int len = to_sockaddr(addr, &ss);
  if (connect(native(sock), reinterpret_cast<sockaddr*>(&ss), len) == 0) {
    store(error_code, 0);
    return 1;
  }
  int err = WSAGetLastError();
  store(error_code, err);
  if (err == WSAEWOULDBLOCK || err == WSAEINPROGRESS || err == WSAEALREADY || err == WSAEINTR) return 0;
  return -1;
}

// Returns 1 when connected, 0 when the time ran out and -1 on failure. A 0 leaves *error_code as
// it was and the attempt still running, so the call can be repeated.
int net_connect_wait(net_socket sock, int wait_ms, int* error_code) {
  // Winsock reports a failed non-blocking connect as an exception, not as writable.
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(native(sock), &writable);
  FD_SET(native(sock), &failed);
  // 2500 ms becomes 2 seconds and 500000 microseconds.
  timeval tv = {wait_ms / 1000, (wait_ms % 1000) * 1000};
  // A negative wait only looks and returns at once, where select would reject a negative time.
  if (wait_ms < 0) tv = {0, 0};
  // Winsock ignores the first argument, which is a descriptor limit on other systems.
  int r = select(0, nullptr, &writable, &failed, &tv);
  if (r == 0) return 0;
  if (r < 0) {
    store(error_code, WSAGetLastError());
    return -1;
  }
  // The select result only says that the attempt ended; SO_ERROR tells how.
  int so_error = 0;
  int len = sizeof(so_error);
  if (getsockopt(native(sock), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len) != 0) {
    store(error_code, WSAGetLastError());
    return -1;
  }
  // Success needs both no pending error and a writable socket. If the socket is not writable and
  // gives no reason, "not connected" is stored so that the caller does not see a failure with code
  // 0.
  if (so_error != 0 || !FD_ISSET(native(sock), &writable)) {
    store(error_code, so_error ? so_error : WSAENOTCONN);
    return -1;
  }
  store(error_code, 0);
  return 1;
}

int net_set_nonblocking(net_socket sock, int on) {
  // No FIONBIO call is made here: watching the socket for the wake event is what puts it in
  // non-blocking mode.
  if (on) return wake_event_watch_socket(native(sock)) ? 0 : -1;
  // A socket tied to the wake event cannot be made blocking until it is untied.
  wake_event_unwatch_socket(native(sock));
  u_long mode = 0;
  return ioctlsocket(native(sock), FIONBIO, &mode) == 0 ? 0 : -1;
}

int net_set_nodelay(net_socket sock) { return set_int_option(native(sock), IPPROTO_TCP, TCP_NODELAY, 1); }

// A time of 0 means waiting without limit. If the second option fails, the receive limit set
// before it stays in force.
int net_set_io_timeouts(net_socket sock, int recv_ms, int send_ms) {
  // Winsock takes the times as a DWORD of milliseconds.
  DWORD rcv = static_cast<DWORD>(recv_ms), snd = static_cast<DWORD>(send_ms);
  if (setsockopt(native(sock), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&rcv), sizeof(rcv)) != 0) {
    return -1;
  }
  return setsockopt(native(sock), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&snd), sizeof(snd)) != 0
             ? -1
             : 0;
}

net_socket net_listen_tcp(int family, int port, int* error_code) {
  SOCKET sock = stream_socket(family, error_code);
  if (sock == INVALID_SOCKET) return NET_NO_SOCKET;
  // The options must come before the bind to have effect on it. V6ONLY leaves the IPv4 side of the
  // port free for a listener of its own. The chain stops at the first failing step, so the error
  // read below belongs to that step.
  int af = native_family(family);
  // SO_REUSEADDR on Windows lets another program take over a bound port; the exclusive
  // option is the one that keeps the lobby port ours (a port in TIME_WAIT binds anyway).
  bool ok = (af != AF_INET6 || set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 1) == 0) &&
            set_int_option(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1) == 0 &&
            bind_any(sock, af, port) == 0 && listen(sock, LISTEN_BACKLOG) == 0 &&
            net_set_nonblocking(sock, 1) == 0;
  if (!ok) {
    // The code is fetched before closesocket, which may overwrite it.
    store(error_code, WSAGetLastError());
    closesocket(sock);
    return NET_NO_SOCKET;
  }
  return sock;
}

// Gives the port the system chose when the socket was bound to port 0; -1 means the socket has no
// readable local address.
int net_local_port(net_socket sock) {
  sockaddr_storage ss;
  int len = sizeof(ss);
  NetAddress addr;
  if (getsockname(native(sock), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
  if (!from_sockaddr(reinterpret_cast<sockaddr*>(&ss), &addr)) return -1;
  return addr.port;
}

// Returns NET_NO_SOCKET both when no connection is waiting and on a real error; the two differ
// only in the last error code.
net_socket net_accept_from(net_socket listener, NetAddress* peer) {
  sockaddr_storage ss;
  int len = sizeof(ss);
  SOCKET sock = accept(native(listener), reinterpret_cast<sockaddr*>(&ss), &len);
  if (sock == INVALID_SOCKET) return NET_NO_SOCKET;
  // An accepted socket takes the listener's attributes; inheritance is cleared again to be
  // sure, and it is made non-blocking explicitly.
  SetHandleInformation(reinterpret_cast<HANDLE>(sock), HANDLE_FLAG_INHERIT, 0);
  net_set_nonblocking(sock, 1);
  // Family 0 marks a peer whose address could not be converted; the connection itself is still
  // handed over.
  if (peer && !from_sockaddr(reinterpret_cast<sockaddr*>(&ss), peer)) peer->family = 0;
  return sock;
}

// Fails for a socket that is not connected, and also when the peer's address cannot be converted.
bool net_peer_address(net_socket sock, NetAddress* out) {
  if (sock == NET_NO_SOCKET) return false;
  sockaddr_storage ss{};
  int len = sizeof ss;
  return getpeername(native(sock), reinterpret_cast<sockaddr*>(&ss), &len) == 0 &&
         from_sockaddr(reinterpret_cast<sockaddr*>(&ss), out);
}

// Sets one flag per socket and returns how many are ready, without waiting. NET_NO_SOCKET entries
// are allowed and stay 0, so callers can keep empty slots in their array. A return of -1 leaves
// the flags of later batches unwritten.
int net_poll_readable(const net_socket* socks, int n, int* ready) {
  // A Winsock fd_set is a list of up to FD_SETSIZE (64) sockets, so they go in batches.
  int total = 0;
  for (int base = 0; base < n; base += FD_SETSIZE) {
    // 150 sockets are handled as batches of 64, 64 and 22.
    int count = n - base < FD_SETSIZE ? n - base : FD_SETSIZE;
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    int present = 0;
    for (int i = 0; i < count; ++i) {
      // Cleared before any skip, so a batch that is passed over below reads as not ready.
      ready[base + i] = 0;
      if (socks[base + i] == NET_NO_SOCKET) continue;
      FD_SET(native(socks[base + i]), &readable);
      FD_SET(native(socks[base + i]), &failed);
      ++present;
    }
    if (present == 0) continue;  // select with empty sets is an error on Windows
    // When the wake event knows of no news for these sockets, the select call is saved for the
    // whole batch.
    if (wake_event_skip_read(readable.fd_array, static_cast<int>(readable.fd_count))) continue;
    timeval none = {0, 0};
    int r = select(0, &readable, nullptr, &failed, &none);
    if (r < 0) return -1;
    for (int i = 0; i < count; ++i) {
      if (socks[base + i] == NET_NO_SOCKET) continue;
      // An error counts as readable so that the next receive reports it.
      bool is_ready = r > 0 && (FD_ISSET(native(socks[base + i]), &readable) || FD_ISSET(native(socks[base + i]), &failed));
      ready[base + i] = is_ready ? 1 : 0;
      total += is_ready ? 1 : 0;
      // Reports each result back, so that sockets found empty can be skipped next time while ready
      // ones are looked at again.
      wake_event_found(native(socks[base + i]), !is_ready);
    }
  }
  return total;
}

// Returns the bytes read, 0 when the peer has closed its side, or -1. After -1, *would_block_out
// tells "nothing yet" from a broken connection. A len of zero or less also gives 0, so callers
// need room in the buffer before they read 0 as a close.
int net_recv(net_socket sock, char* buf, int len, int* would_block_out) {
  if (would_block_out) *would_block_out = 0;
  if (len <= 0) return 0;
  int r = recv(native(sock), buf, len, 0);
  if (r == SOCKET_ERROR) {
    if (would_block_out) *would_block_out = would_block(WSAGetLastError()) ? 1 : 0;
    return -1;
  }
  return r;
}

// May take fewer bytes than asked, so the caller must keep the rest and send it later. After -1
// with *would_block_out set, nothing was taken and the same bytes can be tried again.
int net_send(net_socket sock, const char* buf, int len, int* would_block_out) {
  if (would_block_out) *would_block_out = 0;
  if (len <= 0) return 0;
  // Winsock never raises a signal for a vanished peer; the send just fails.
  int r = send(native(sock), buf, len, 0);
  if (r == SOCKET_ERROR) {
    if (would_block_out) *would_block_out = would_block(WSAGetLastError()) ? 1 : 0;
    return -1;
  }
  return r;
}

void net_close(net_socket sock) {
  if (sock == NET_NO_SOCKET) return;
  // Must come before the close: the system may give the same socket value to a new socket, which
  // would then be mistaken for the old one.
  wake_event_forget_socket(native(sock));
  closesocket(native(sock));
}

// Valid only right after the failed call, since another Winsock call on this thread can replace
// it.
int net_last_error() { return WSAGetLastError(); }

// Negative codes are lookup failures from net_resolve and positive ones are socket errors, so each
// sign has its own table.
NetErrorKind net_error_kind(int code) {
  if (code < 0) {
    switch (-code) {
      case WSAHOST_NOT_FOUND:
      case WSANO_DATA:
      case WSATRY_AGAIN:
      case WSANO_RECOVERY:
        return NET_ERR_NAME_NOT_FOUND;
      default:
        return NET_ERR_OTHER;
    }
  }
  switch (code) {
    case WSAECONNREFUSED:
      return NET_ERR_REFUSED;
    case WSAETIMEDOUT:
      return NET_ERR_TIMED_OUT;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return NET_ERR_UNREACHABLE;
    case WSAEADDRNOTAVAIL:
    case WSAEAFNOSUPPORT:
    case WSAEINVAL:
    case WSAEFAULT:
      return NET_ERR_BAD_ADDRESS;
    default:
      return NET_ERR_OTHER;
  }
}

int net_code_timed_out() { return WSAETIMEDOUT; }
int net_code_host_unreachable() { return WSAEHOSTUNREACH; }
int net_code_not_supported() { return WSAEAFNOSUPPORT; }

void net_error_text(int code, char* out, size_t size) {
  // Either sign is accepted: -11001 and 11001 give the same text.
  DWORD id = static_cast<DWORD>(code < 0 ? -code : code);
  char system_text[256];
  error_text(static_cast<int>(id), system_text, sizeof system_text);
  std::string text = system_text;
  // The system's text comes first, then the built-in meaning, and last the bare number, so the
  // result is not left blank for an unknown code.
  if (text.empty()) {
    const char* known = known_meaning(static_cast<int>(id));
    if (known) {
      text = known;
    } else {
      char fallback[48];
      std::snprintf(fallback, sizeof fallback, "Winsock error %lu", static_cast<unsigned long>(id));
      text = fallback;
    }
  }
  text_copy(out, size, text.c_str());
}

// True means only that the system took the datagram, not that it arrived.
bool net_udp_send_to(net_socket sock, const NetAddress* to, const void* data, size_t len) {
  sockaddr_storage ss;
  int slen = to_sockaddr(to, &ss);
  return sendto(native(sock), static_cast<const char*>(data), static_cast<int>(len), 0,
                reinterpret_cast<sockaddr*>(&ss), slen) != SOCKET_ERROR;
}

// Returns the datagram's length, which may be 0 for an empty one, or -1 when nothing could be
// read. The retry limit keeps a socket with a lasting error from holding the caller in the loop.
int net_udp_receive_from(net_socket sock, void* data, size_t size, NetAddress* from) {
  SOCKET s = native(sock);
  if (wake_event_skip_read(&s, 1)) return -1;
  sockaddr_storage ss{};
  int n = SOCKET_ERROR;
  // An ICMP "port unreachable" from an earlier send is reported by a receive as
  // WSAECONNRESET; datagrams may still wait behind it. udp_bind_any turns the report off,
  // this is for sockets made elsewhere.
  for (int tries = 0; tries < 8 && n == SOCKET_ERROR; ++tries) {
    // Set anew for each try, because recvfrom overwrites it with the length of the address it
    // stored.
    int slen = sizeof ss;
    n = recvfrom(s, static_cast<char*>(data), static_cast<int>(size), 0, reinterpret_cast<sockaddr*>(&ss), &slen);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      // The queue is empty, so the wake event may let further reads be skipped until there is
      // news.
      wake_event_found(s, true);
      return -1;
    }
    // A datagram larger than the buffer arrives cut; the lobby's are never that long.
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) n = static_cast<int>(size);
  }
  if (n == SOCKET_ERROR) return -1;
  // The data is still returned when the sender's address cannot be converted; the sender is then
  // all zero.
  if (!from_sockaddr(reinterpret_cast<sockaddr*>(&ss), from)) std::memset(from, 0, sizeof *from);
  return n;
}

// Reads the family from the local address, so a socket that was never bound or connected gives 0.
int net_socket_family(net_socket sock) {
  sockaddr_storage ss{};
  int len = sizeof ss;
  if (getsockname(native(sock), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return ss.ss_family == AF_INET6 ? ADDR_FAMILY_V6 : ss.ss_family == AF_INET ? ADDR_FAMILY_V4 : 0;
}

// Finds the local address the system would use to reach the target. Connecting a UDP socket sends
// nothing; it only picks a route and fixes the local address, which getsockname then reads.
bool net_source_address(const NetAddress* target, NetAddress* local) {
  int af = native_family(target->family);
  if (af < 0) return false;
  SOCKET sock = winsock_socket(af, SOCK_DGRAM, IPPROTO_UDP);
  if (sock == INVALID_SOCKET) return false;
  // Switches on dual-stack use, so that an IPv4 address written in IPv6 form can also be a target.
  if (af == AF_INET6) set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  sockaddr_storage to;
  int to_len = to_sockaddr(target, &to);
  sockaddr_storage ss{};
  int len = sizeof ss;
  bool found = connect(sock, reinterpret_cast<sockaddr*>(&to), to_len) == 0 &&
               getsockname(sock, reinterpret_cast<sockaddr*>(&ss), &len) == 0 &&
               from_sockaddr(reinterpret_cast<sockaddr*>(&ss), local);
  closesocket(sock);
  return found;
}

// Packs the addresses one after another into raw, which must hold capacity times 4 bytes for IPv4
// or 16 for IPv6, and returns how many were written. Interfaces that are down and loopback ones
// are left out.
int net_interface_addresses(int family, unsigned char* raw, int capacity) {
  int af = native_family(family);
  if (af < 0) return 0;
  const size_t width = af == AF_INET ? 4 : 16;
  std::string buffer;
  int count = 0;
  for (auto* a = adapter_list(static_cast<ULONG>(af), &buffer); a && count < capacity; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (auto* u = a->FirstUnicastAddress; u && count < capacity; u = u->Next) {
      const sockaddr* sa = u->Address.lpSockaddr;
      if (!sa || sa->sa_family != af) continue;
      const void* address =
          af == AF_INET ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
      // The third IPv6 address starts at byte 32.
      std::memcpy(raw + width * static_cast<size_t>(count++), address, width);
    }
  }
  return count;
}

// Tries a bind and gives the port up again at once. Returns 1 when it succeeded, 0 when it failed
// with the reason in *error_code, and -1 without a code when no socket could be made. A 1 holds
// only for that moment, as another program may take the port afterwards.
int net_udp_port_check(int family, int port, int* error_code) {
  int af = native_family(family);
  if (af < 0) return -1;
  SOCKET sock = winsock_socket(af, SOCK_DGRAM, IPPROTO_UDP);
  if (sock == INVALID_SOCKET) return -1;
  if (af == AF_INET6) set_int_option(sock, IPPROTO_IPV6, IPV6_V6ONLY, 0);
  int r = bind_any(sock, af, port) == 0 ? 1 : 0;
  // Stored before closesocket, which may change the last error.
  if (!r) store(error_code, WSAGetLastError());
  closesocket(sock);
  return r;
}

bool net_default_gateway_v4(unsigned char raw[4]) {
  // The route the system would take to any outside address (0.0.0.0 stands for it).
  MIB_IPFORWARDROW row{};
  // A next hop of zero means the route leads straight onto a local network, so there is no gateway
  // to report.
  if (GetBestRoute(0, 0, &row) != NO_ERROR || row.dwForwardNextHop == 0) return false;
  DWORD hop = row.dwForwardNextHop;  // network byte order already
  std::memcpy(raw, &hop, 4);
  return true;
}

// Returns 1 when a read would not block, 0 when the time ran out and -1 on error. A closed
// connection counts as readable too, and the following receive then returns 0.
int net_wait_readable(net_socket sock, int wait_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(native(sock), &readable);
  timeval tv = {wait_ms / 1000, (wait_ms % 1000) * 1000};
  if (wait_ms < 0) tv = {0, 0};
  int r = select(0, &readable, nullptr, nullptr, &tv);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Windows answers WSAEACCES instead of "in use" when another socket holds the port exclusively, so
// that code counts as taken as well.
bool net_error_port_taken(int code) {
  return code == WSAEADDRINUSE || code == WSAEACCES || code == WSAEADDRNOTAVAIL;
}
