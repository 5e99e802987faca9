// One plain HTTP/1.0 request to the public-address service, bounded by 3-second waits.
// Blocking: callers run it on a worker thread.
#include <cstdio>
#include <cstring>

#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/text_copy.h"

namespace {

constexpr int kTimeoutMs = 3000;
constexpr size_t kReplySize = 2048;

// A blocking socket connected to the first address that answers within the wait, or
// NET_NO_SOCKET. This runs on a worker thread (public_address_lookup.cpp), so it may block.
net_socket open_service(const char* host, const char* port, int family) {
  NetAddressList list{};
  if (net_resolve(host, port, family == ADDR_FAMILY_V4 ? 4 : 6, &list) != 0) return NET_NO_SOCKET;
  for (int i = 0; i < list.count; ++i) {
    int err = 0;
    net_socket sock = net_tcp_socket(list.items[i].family, &err);
    if (sock == NET_NO_SOCKET) continue;
    int r = net_connect_start(sock, &list.items[i], &err);
    if (r == 0) r = net_connect_wait(sock, kTimeoutMs, &err);
    if (r == 1 && net_set_nonblocking(sock, 0) == 0 &&
        net_set_io_timeouts(sock, kTimeoutMs, kTimeoutMs) == 0) {
      return sock;
    }
    net_close(sock);
  }
  return NET_NO_SOCKET;
}

// Reads until the peer closes, an error or time-out, or the buffer is full. Returns the
// bytes held (terminated).
size_t receive_reply(net_socket sock, char* reply, size_t size) {
  size_t used = 0;
  while (used + 1 < size) {
    int n = net_recv(sock, reply + used, static_cast<int>(size - 1 - used), nullptr);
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
  net_socket sock = open_service(host, port, family);
  if (sock == NET_NO_SOCKET) return 0;

  char request[256];
  std::snprintf(request, sizeof(request), "GET / HTTP/1.0\r\nHost: %s\r\nConnection: close\r\n\r\n", host);
  if (net_send(sock, request, static_cast<int>(std::strlen(request)), nullptr) < 1) {
    net_close(sock);
    return 0;
  }
  char reply[kReplySize];
  size_t received = receive_reply(sock, reply, sizeof(reply));
  net_close(sock);
  if (received == 0) return 0;
  // A zero byte inside the reply ends the text there, as the rest could not be shown anyway.
  char* body = reply_body(reply);
  if (!body || body[0] == '\0') return 0;
  text_copy(out, out_size, body);
  return 1;
}
