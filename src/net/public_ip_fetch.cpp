// One plain HTTP/1.0 request to the public-address service, bounded by 3-second waits.
// Blocking: callers run it on a worker thread.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {

constexpr int kTimeoutMs = 3000;
constexpr size_t kReplySize = 2048;

void set_io_timeouts(int sock) {
  timeval tv{};
  tv.tv_sec = kTimeoutMs / 1000;
  tv.tv_usec = (kTimeoutMs % 1000) * 1000;
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// A blocking socket connected to the first address that answers within the wait, or -1.
// This runs on a worker thread (public_address_lookup.cpp), so it may block; the send
// time-out also bounds the connect.
int connect_first(const addrinfo* list) {
  for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
    int sock = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (sock < 0) continue;
    set_io_timeouts(sock);
    if (connect(sock, ai->ai_addr, ai->ai_addrlen) == 0) return sock;
    close(sock);
  }
  return -1;
}

int open_service(const char* host, const char* port, int family) {
  addrinfo hints{};
  hints.ai_family = family == ADDR_FAMILY_V4 ? AF_INET : AF_INET6;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(host, port, &hints, &list) != 0 || !list) return -1;
  int sock = connect_first(list);
  freeaddrinfo(list);
  return sock;
}

// Reads until the peer closes, an error or time-out, or the buffer is full. Returns the
// bytes held (terminated).
size_t receive_reply(int sock, char* reply, size_t size) {
  size_t used = 0;
  while (used + 1 < size) {
    ssize_t n = recv(sock, reply + used, size - 1 - used, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  reply[used] = '\0';
  return used;
}

// The reply's body with trailing blanks and line ends removed, or null without a header end.
char* reply_body(char* reply) {
  char* end_of_headers = std::strstr(reply, "\r\n\r\n");
  if (!end_of_headers) return nullptr;
  char* body = end_of_headers + 4;
  size_t n = std::strlen(body);
  while (n > 0 && (body[n - 1] == ' ' || body[n - 1] == '\t' || body[n - 1] == '\r' || body[n - 1] == '\n')) --n;
  body[n] = '\0';
  return body;
}

}  // namespace

int fetch_public_ip(const char* service, int family, char* out, size_t out_size) {
  if (out_size == 0) return 0;
  out[0] = '\0';
  char host[96], port[16];
  if (!service || !service_endpoint(service, "80", host, port)) return 0;
  int sock = open_service(host, port, family);
  if (sock < 0) return 0;

  char request[256];
  std::snprintf(request, sizeof(request), "GET / HTTP/1.0\r\nHost: %s\r\nConnection: close\r\n\r\n", host);
  if (send(sock, request, std::strlen(request), MSG_NOSIGNAL) < 1) {
    close(sock);
    return 0;
  }
  char reply[kReplySize];
  size_t received = receive_reply(sock, reply, sizeof(reply));
  close(sock);
  if (received == 0) return 0;
  // A zero byte inside the reply ends the text there, as the rest could not be shown anyway.
  char* body = reply_body(reply);
  if (!body || body[0] == '\0') return 0;
  text_copy(out, out_size, body);
  return 1;
}
